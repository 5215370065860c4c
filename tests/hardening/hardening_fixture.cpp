#include "hardening_fixture.h"

#include "support/zip_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace hardening {

Snapshot Snapshot::of(const fs::path& folder) {
    Snapshot snapshot;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        Entry entry;
        const fs::file_status status = it->symlink_status();
        entry.kind = fs::is_symlink(status)        ? "link"
                     : fs::is_directory(status)    ? "folder"
                     : fs::is_regular_file(status) ? "file"
                                                   : "other";
        entry.rights = static_cast<unsigned>(status.permissions());
        std::error_code timeError;
        if (!fs::is_symlink(status))
            entry.modified = static_cast<long long>(
                fs::last_write_time(it->path(), timeError).time_since_epoch().count());
        if (entry.kind == "file")
            entry.bytes = TryReadFile(it->path());
        snapshot.entries[fs::relative(it->path(), folder).string()] = entry;
    }
    return snapshot;
}

std::string Snapshot::differences(const Snapshot& other) const {
    std::ostringstream out;
    for (const auto& [name, entry] : entries) {
        const auto found = other.entries.find(name);
        if (found == other.entries.end())
            out << "only before: " << name << '\n';
        else if (!(found->second == entry))
            out << "changed: " << name << '\n';
    }
    for (const auto& [name, entry] : other.entries)
        if (entries.count(name) == 0)
            out << "only after: " << name << '\n';
    return out.str();
}

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool isWord(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) &&
           node->ns != nullptr &&
           xmlStrEqual(node->ns->href,
                       BAD_CAST "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
}

void collectRunText(const xmlNode* node, std::string& text) {
    for (const xmlNode* n = node->children; n != nullptr; n = n->next) {
        if (isWord(n, "t")) {
            xmlChar* content = xmlNodeGetContent(n);
            text += reinterpret_cast<const char*>(content);
            xmlFree(content);
        } else if (isWord(n, "tab")) {
            text += '\t';
        } else if (isWord(n, "br")) {
            text += '\n';
        } else if (n->type == XML_ELEMENT_NODE) {
            collectRunText(n, text);
        }
    }
}

} // namespace

std::string ReadDocx(const std::string& bytes, std::vector<std::string>& paragraphs) {
    const ZipArchive archive = ReadZip(bytes);
    if (!archive.ok())
        return "not a sound zip: " + archive.error;
    bool sawDocument = false;
    for (const ZipEntry& entry : archive.entries) {
        const std::string& name = entry.name;
        const std::string& data = entry.data;
        std::unique_ptr<xmlDoc, DocFree> xml(
            xmlReadMemory(data.data(), static_cast<int>(data.size()), name.c_str(), nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (xml == nullptr)
            return name + " is not well-formed XML";
        if (name != "word/document.xml")
            continue;
        sawDocument = true;
        const xmlNode* root = xmlDocGetRootElement(xml.get());
        for (const xmlNode* body = root->children; body != nullptr; body = body->next) {
            if (!isWord(body, "body"))
                continue;
            for (const xmlNode* p = body->children; p != nullptr; p = p->next) {
                if (!isWord(p, "p"))
                    continue;
                std::string text;
                for (const xmlNode* r = p->children; r != nullptr; r = r->next)
                    if (isWord(r, "r"))
                        collectRunText(r, text);
                paragraphs.push_back(text);
            }
        }
    }
    return sawDocument ? std::string() : "no word/document.xml";
}

ExamRun RunExamen(const std::vector<std::string>& arguments, const fs::path& outputFolder) {
    const fs::path output = outputFolder / "examen.docx";
    const fs::path errors = outputFolder / "stderr.txt";
    std::error_code ec;
    fs::remove(output, ec);
    std::vector<std::string> all = {QUORVANE_EXAMEN_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back("--salida");
    all.push_back(output.string());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ExamRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.err = TryReadFile(errors).value_or("");
    fs::remove(errors, ec);
    const std::optional<std::string> document = TryReadFile(output);
    run.written = document.has_value();
    if (document)
        run.fault = ReadDocx(*document, run.paragraphs);
    return run;
}

} // namespace hardening
