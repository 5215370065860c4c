#pragma once

#include <string_view>

/// The order of names in a listing, without regard to case: letters compare by their small form,
/// and the accented Latin letters with their base letter (so "Árbol" sorts among the a's), except
/// ñ, which follows n as in Spanish. Other characters compare by their code point, after every
/// ASCII character. Names equal by that measure are ordered by their exact bytes, so the order is
/// total and the same on every run. Bytes that are not UTF-8 sort after everything else.
bool ListingOrderLess(std::string_view a, std::string_view b);
