// WordAutomation through the system's automation support (COM, IDispatch), against a stand-in
// "Word.Application" of our own registered in the test's private Wine prefix: the in-process
// server (a DLL) and the local server (an EXE that COM starts).
#include "document/automation/com_object.h"
#include "document/exam_document_composer.h"
#include "document/word_automation.h"
#include "document/wordprocessor/word_application.h"

#include "support/recording_automation.h"
#include "support/sample_exam.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

const fs::path InProcessServer = STAND_IN_DLL;
const fs::path LocalServer = STAND_IN_SERVER;

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Lines LinuxRecord() {
    return SplitLines(ReadFile(fs::path(QUORVANE_FIXTURES_DIR) / "sample_exam_automation.txt"));
}

fs::path WithSuffix(const fs::path& module, const char* suffix) {
    return fs::path(module.wstring() + fs::path(suffix).wstring());
}

// Runs a program and waits for it; its exit code, or -1 when it could not start.
int RunProgram(const fs::path& program, const std::wstring& argument) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + argument;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

// The in-process server, loaded by the test too, so that its counts can be read and that it
// is the same module COM loads.
class InProcessModule {
public:
    InProcessModule() : m_module(LoadLibraryW(InProcessServer.c_str())) {}
    ~InProcessModule() {
        if (m_module)
            FreeLibrary(m_module);
    }
    InProcessModule(const InProcessModule&) = delete;
    InProcessModule& operator=(const InProcessModule&) = delete;

    bool loaded() const { return m_module != nullptr; }
    HRESULT call(const char* function) const {
        using Entry = HRESULT(__stdcall*)();
        auto entry =
            reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(m_module, function)));
        return entry ? entry() : E_FAIL;
    }
    LONG liveObjects() const {
        using Count = LONG (*)();
        auto count = reinterpret_cast<Count>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "StandInLiveObjects")));
        return count ? count() : -1;
    }

private:
    HMODULE m_module;
};

class WordThroughCom : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.loaded()) << InProcessServer;
        unregisterAll();
        for (const fs::path& server : {InProcessServer, LocalServer})
            for (const char* suffix : {".log", ".fail"})
                fs::remove(WithSuffix(server, suffix));
    }
    void TearDown() override { unregisterAll(); }

    void unregisterAll() {
        module.call("DllUnregisterServer");
        RunProgram(LocalServer, L"/UnregServer");
    }
    void registerInProcess() { ASSERT_EQ(module.call("DllRegisterServer"), S_OK); }
    void registerLocal() { ASSERT_EQ(RunProgram(LocalServer, L"/RegServer"), 0); }

    static Lines record(const fs::path& server) {
        return SplitLines(ReadFile(WithSuffix(server, ".log")));
    }
    static void composeSampleExam(DocumentOperations& operations) {
        const SampleExam exam = MakeSampleExam();
        ComposeExamDocument(exam.questions, exam.rows, exam.layout, operations);
    }

    InProcessModule module;
};

TEST_F(WordThroughCom, TheInProcessServerGetsTheLinuxRecordMemberForMember) {
    registerInProcess();
    WordAutomation word; // by default: a new "Word.application" of the system
    composeSampleExam(word);
    EXPECT_THAT(record(InProcessServer), ElementsAreArray(LinuxRecord()));
    EXPECT_EQ(module.liveObjects(), 0) << "every object read is released";
}

TEST_F(WordThroughCom, TheLocalServerGetsTheSameRecordAcrossProcesses) {
    registerLocal();
    WordAutomation word;
    composeSampleExam(word);
    EXPECT_THAT(record(LocalServer), ElementsAreArray(LinuxRecord()));
}

TEST_F(WordThroughCom, WithoutWordApplicationRegisteredTheEmbeddedWordProcessorTakesIt) {
    EXPECT_EQ(automation::CreateComObject("Word.Application"), nullptr);

    // Nothing at all: every operation is dropped silently, and the apartment entered to ask for
    // the class is left again.
    {
        WordAutomation word;
        composeSampleExam(word);
    }
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();

    std::vector<wordprocessor::Document> made;
    automation::RegisterInProcessClass("Word.application", [&made] {
        return wordprocessor::CreateWordApplication(
            [&made](const std::vector<wordprocessor::Document>& documents, bool) {
                made = documents;
            });
    });
    {
        WordAutomation word;
        composeSampleExam(word);
    }
    automation::RegisterInProcessClass("Word.application", {});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_FALSE(made[0].paragraphs.empty());
    EXPECT_FALSE(fs::exists(WithSuffix(InProcessServer, ".log")));
}

TEST_F(WordThroughCom, AFailedDocumentsAddLeavesEveryLaterStepSilent) {
    registerInProcess();
    WriteFile(WithSuffix(InProcessServer, ".fail"), "Documents.Add\n");
    WordAutomation word;
    composeSampleExam(word);

    const Lines got = record(InProcessServer);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "get Documents");
    EXPECT_EQ(got[1], "call Documents.Add() failed");
    EXPECT_EQ(got[2], "put Visible = bool true");
    // Without a document every later operation ends at its first read, and sends nothing more.
    for (std::size_t i = 3; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == "get selection failed" || got[i] == "get ActiveDocument failed" ||
                    got[i] == "get ActiveWindow failed")
            << i << ": " << got[i];
    EXPECT_EQ(module.liveObjects(), 0);
}

// After a document the thread's COM apartment is as it was before: entered and left once when
// the thread had none, untouched when the thread was already in the multi-threaded one.
TEST_F(WordThroughCom, TheApartmentIsLeftAsItWasFound) {
    registerInProcess();
    std::thread([this] {
        {
            WordAutomation word;
            composeSampleExam(word);
        }
        // Nothing of ours stays entered: the thread can enter the single-threaded apartment anew.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
    }).join();
    EXPECT_THAT(record(InProcessServer), ElementsAreArray(LinuxRecord()));

    fs::remove(WithSuffix(InProcessServer, ".log"));
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            WordAutomation word;
            composeSampleExam(word);
        }
        // Still in the multi-threaded apartment, entered once by the thread itself.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    }).join();
    EXPECT_THAT(record(InProcessServer), ElementsAreArray(LinuxRecord()));
    EXPECT_EQ(module.liveObjects(), 0);
}

// Counts what the task allocator hands out and takes back; with OANOCACHE=1 (set by the test's
// CTest entry) every BSTR goes through it, as SysAllocString's cache is off.
class AllocationCount final : public IMallocSpy {
public:
    long outstanding() const { return m_allocations - m_frees; }
    long allocations() const { return m_allocations; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
    void* STDMETHODCALLTYPE PostAlloc(void* memory) override {
        if (memory != nullptr)
            ++m_allocations;
        return memory;
    }
    void* STDMETHODCALLTYPE PreFree(void* memory, BOOL) override {
        if (memory != nullptr)
            ++m_frees;
        return memory;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* memory, SIZE_T size, void** newMemory,
                                        BOOL) override {
        *newMemory = memory;
        return size;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* memory, BOOL) override { return memory; }
    void* STDMETHODCALLTYPE PreGetSize(void* memory, BOOL) override { return memory; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* memory, BOOL) override { return memory; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int allocated) override { return allocated; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

private:
    long m_allocations = 0;
    long m_frees = 0;
};

TEST_F(WordThroughCom, NoObjectOrTextIsLeftOverManyDocuments) {
    registerInProcess();
    const char* noCache = std::getenv("OANOCACHE");
    if (noCache == nullptr || std::string(noCache) != "1")
        GTEST_SKIP() << "needs OANOCACHE=1, so that every BSTR reaches the allocator";
    long texts = 0; // the string values of one document, each one BSTR
    for (const std::string& line : LinuxRecord())
        texts += line.find("string \"") != std::string::npos ? 1 : 0;

    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    AllocationCount count;
    ASSERT_EQ(CoRegisterMallocSpy(&count), S_OK);
    constexpr int Documents = 100;
    for (int document = 0; document < Documents; ++document) {
        WordAutomation word;
        composeSampleExam(word);
        ASSERT_EQ(module.liveObjects(), 0) << "document " << document;
    }
    const long outstanding = count.outstanding();
    const long allocations = count.allocations();
    CoRevokeMallocSpy();
    CoUninitialize();
    EXPECT_GE(allocations, Documents * texts) << "the count saw the texts sent";
    EXPECT_EQ(outstanding, 0) << "allocations not given back";
    EXPECT_EQ(record(InProcessServer).size(), Documents * LinuxRecord().size());
}

} // namespace
