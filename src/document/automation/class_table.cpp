#include "object.h"

#ifdef _WIN32
#include "com_object.h"
#endif

#include <algorithm>
#include <map>
#include <utility>

namespace automation {

namespace {

// Programmatic identifiers are matched without regard to (ASCII) case, as the system's class
// registry matches them: "Word.Application" and "Word.application" name the same class.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return lower(x) < lower(y); });
    }
    static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
};

using Factory = std::function<ObjectPtr()>;

// Used from the user-interface thread only, like every automation object.
using ClassTable = std::map<std::string, Factory, CaseInsensitiveLess>;

ClassTable& classTable() {
    static ClassTable table;
    return table;
}

} // namespace

ObjectPtr CreateInProcessObject(std::string_view programmaticIdentifier) {
    const ClassTable& table = classTable();
    auto found = table.find(std::string(programmaticIdentifier));
    if (found == table.end())
        return nullptr;
    // A copy, so that the factory may itself register classes while it runs.
    const Factory factory = found->second;
    return factory();
}

void RegisterInProcessClass(std::string programmaticIdentifier,
                            std::function<ObjectPtr()> factory) {
    ClassTable& table = classTable();
    if (!factory) {
        table.erase(programmaticIdentifier);
        return;
    }
    table.insert_or_assign(std::move(programmaticIdentifier), std::move(factory));
}

ObjectPtr CreateObject(std::string_view programmaticIdentifier) {
#ifdef _WIN32
    if (ObjectPtr object = CreateComObject(programmaticIdentifier))
        return object;
#endif
    return CreateInProcessObject(programmaticIdentifier);
}

} // namespace automation
