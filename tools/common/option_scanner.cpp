#include "common/option_scanner.h"

#include "common/tool_output.h"
#include "text/system_paths.h"

#include <algorithm>
#include <utility>

OptionScanner::OptionScanner(std::string_view hint) : m_hint(hint) {}

OptionScanner& OptionScanner::flag(std::string_view name, FlagHandler take) {
    m_options.push_back(Option{std::string(name), std::move(take), {}});
    return *this;
}

OptionScanner& OptionScanner::flag(std::string_view name, bool& into) {
    return flag(name, [&into] { into = true; });
}

OptionScanner& OptionScanner::value(std::string_view name, ValueHandler take) {
    m_options.push_back(Option{std::string(name), {}, std::move(take)});
    return *this;
}

OptionScanner& OptionScanner::path(std::string_view name,
                                   std::optional<std::filesystem::path>& into,
                                   std::string_view emptyProblem) {
    return value(
        name,
        [&into, problem = std::string(emptyProblem)](std::string_view given) -> OptionProblem {
            if (given.empty())
                return problem;
            into = PathFromUtf8(given);
            return std::nullopt;
        });
}

OptionScanner& OptionScanner::bareArguments(ValueHandler take) {
    m_bareArguments = std::move(take);
    return *this;
}

std::string OptionScanner::strayArgument(std::string_view argument) const {
    return Joined("argumento de más: ", argument, m_hint);
}

bool OptionScanner::Asks(std::span<const std::string_view> arguments,
                         std::initializer_list<std::string_view> names) {
    return std::any_of(arguments.begin(), arguments.end(), [&](std::string_view argument) {
        return std::find(names.begin(), names.end(), argument) != names.end();
    });
}

const OptionScanner::Option* OptionScanner::find(std::string_view name) const {
    for (const Option& option : m_options)
        if (option.name == name)
            return &option;
    return nullptr;
}

OptionProblem OptionScanner::scan(std::span<const std::string_view> arguments) const {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        if (!name.starts_with("-") || name == "-") {
            if (!m_bareArguments)
                return strayArgument(name);
            if (OptionProblem wrong = m_bareArguments(name))
                return wrong;
            continue;
        }
        std::optional<std::string_view> inlineValue;
        if (name.starts_with("--")) {
            if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
                inlineValue = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        }
        const Option* option = find(name);
        if (!option)
            return Joined("opción desconocida: ", name, m_hint);
        if (option->flag) {
            if (inlineValue)
                return Joined("la opción ", name, " no lleva valor");
            option->flag();
            continue;
        }
        std::optional<std::string_view> given = inlineValue;
        if (!given && i + 1 < arguments.size())
            given = arguments[++i];
        if (!given)
            return Joined("falta el valor de la opción ", name);
        if (OptionProblem wrong = option->value(*given))
            return wrong;
    }
    return std::nullopt;
}
