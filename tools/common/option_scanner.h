#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What a handler says of what it was given: nothing when it took it, else a one-line message in
/// Spanish ("--versiones necesita un número de 1 a 26, no «0»").
using OptionProblem = std::optional<std::string>;

/// The command-line reader of the programs: long options with or without a value, and bare
/// arguments, each handed to its handler in the order given, so a later option replaces an
/// earlier one when its handler stores it.
///
/// An argument that starts with "--" and holds "=" is the option before "=" with the value after
/// it ("--grupo=Historia", "--carpeta=" gives an empty value). Otherwise an option that takes a
/// value takes the next argument whatever it is ("--preguntas -1", "--grupo --salida").
/// An argument that starts with "-" and is not "-" itself is an option; any other one, "-"
/// included, is a bare argument.
///
///     OptionScanner options(" (véase --help)");
///     options.flag("--clave", [&] { parsed.answerKey = true; });
///     options.value("--grupo", [&](std::string_view group) -> OptionProblem { ... });
///     if (OptionProblem wrong = options.scan(arguments)) ...
class OptionScanner {
public:
    using FlagHandler = std::function<void()>;
    using ValueHandler = std::function<OptionProblem(std::string_view value)>;

    /// `hint` ends the messages for an unknown option and a stray argument (" (véase --help)").
    explicit OptionScanner(std::string_view hint = {});

    /// An option without a value; "--clave=sí" is "la opción --clave no lleva valor".
    OptionScanner& flag(std::string_view name, FlagHandler take);
    /// An option without a value that sets `into`.
    OptionScanner& flag(std::string_view name, bool& into);
    /// An option with a value; without one it is "falta el valor de la opción NAME".
    OptionScanner& value(std::string_view name, ValueHandler take);
    /// An option whose value is a path, given in UTF-8 (PathFromUtf8); an empty value is
    /// `emptyProblem` ("--carpeta necesita una carpeta").
    OptionScanner& path(std::string_view name, std::optional<std::filesystem::path>& into,
                        std::string_view emptyProblem);
    /// Where bare arguments go; without it each is "argumento de más: ARG" (strayArgument).
    OptionScanner& bareArguments(ValueHandler take);

    /// Reads `arguments` in order and stops at the first problem, which it returns.
    OptionProblem scan(std::span<const std::string_view> arguments) const;

    /// The message for a bare argument that has no place: "argumento de más: ARG" and the hint.
    std::string strayArgument(std::string_view argument) const;

    /// Whether any of `arguments` is exactly one of `names` (a "--help" anywhere wins over
    /// everything else: the programs look for it before reading the rest).
    static bool Asks(std::span<const std::string_view> arguments,
                     std::initializer_list<std::string_view> names);

private:
    struct Option {
        std::string name;
        FlagHandler flag;   ///< set for an option without a value
        ValueHandler value; ///< set for an option with one
    };

    const Option* find(std::string_view name) const;

    std::string m_hint;
    std::vector<Option> m_options;
    ValueHandler m_bareArguments;
};
