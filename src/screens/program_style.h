#pragma once

class QStyle;

namespace screens {

/// The look the program runs with: the classic Windows style, whose faces are painted flat in
/// their own colours, with a focus frame that can be seen on every face: a solid line two
/// pixels wide, black or white, whichever stands out more from the colour under it.
QStyle* CreateProgramStyle();

} // namespace screens
