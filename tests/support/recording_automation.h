#pragma once

#include "document/automation/object.h"
#include "support/recording_document_operations.h"

#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// How a value is written in an automation record: "int16 40", "bool true", "string \"a\\tb\""
/// (quoted as RecordingDocumentOperations quotes), "object".
inline std::string DescribeAutomationValue(const automation::Value& value) {
    if (const auto* number = std::get_if<std::int16_t>(&value))
        return "int16 " + std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&value))
        return std::string("bool ") + (*flag ? "true" : "false");
    if (std::holds_alternative<automation::ObjectPtr>(value))
        return "object";
    return "string " + RecordingDocumentOperations::quoted(std::get<std::string>(value));
}

/// What every recording object of one application shares: the record of everything sent, the
/// members that fail, and how many objects are alive.
struct AutomationSession {
    std::vector<std::string> log;
    std::set<std::string> failing; ///< full paths, e.g. "selection.Font" or "selection.Font.Size"
    int alive = 0;
};

/// An automation object that answers every property read with a new child object and records
/// every member reached, one line each: "get selection.Font",
/// "put selection.Font.Size = string \"12\"", "call selection.TypeText(string \"x\\r\")"; a member
/// it is told to fail gets " failed" after its line. The stand-in automation server of the
/// Windows tests writes the same lines, so that the two records can be compared.
class RecordingAutomationObject final : public automation::Object {
public:
    RecordingAutomationObject(std::shared_ptr<AutomationSession> session, std::string path)
        : m_session(std::move(session)), m_path(std::move(path)) {
        ++m_session->alive;
    }
    ~RecordingAutomationObject() override { --m_session->alive; }
    RecordingAutomationObject(const RecordingAutomationObject&) = delete;
    RecordingAutomationObject& operator=(const RecordingAutomationObject&) = delete;

    automation::ObjectPtr getProperty(std::string_view name) override {
        const std::string path = pathOf(name);
        if (!record("get " + path, path))
            return nullptr;
        return std::make_shared<RecordingAutomationObject>(m_session, path);
    }

    bool putProperty(std::string_view name, const automation::Value& value) override {
        const std::string path = pathOf(name);
        return record("put " + path + " = " + DescribeAutomationValue(value), path);
    }

    bool callMethod(std::string_view name, std::span<const automation::Value> arguments) override {
        const std::string path = pathOf(name);
        std::string line = "call " + path + "(";
        for (std::size_t i = 0; i < arguments.size(); ++i)
            line += (i ? ", " : "") + DescribeAutomationValue(arguments[i]);
        line += ")";
        return record(line, path);
    }

    // A method whose result is an object answers with a child named after the method.
    automation::ObjectPtr
    callMethodForObject(std::string_view name,
                        std::span<const automation::Value> arguments) override {
        if (!callMethod(name, arguments))
            return nullptr;
        return std::make_shared<RecordingAutomationObject>(m_session, pathOf(name));
    }

private:
    std::string pathOf(std::string_view name) const {
        return m_path.empty() ? std::string(name) : m_path + "." + std::string(name);
    }
    // Records the line; false when the member is one that fails.
    bool record(std::string line, const std::string& path) {
        const bool fails = m_session->failing.contains(path);
        m_session->log.push_back(std::move(line) + (fails ? " failed" : ""));
        return !fails;
    }

    std::shared_ptr<AutomationSession> m_session;
    std::string m_path;
};
