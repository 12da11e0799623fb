/*
 * Turns a process failure into one line of JSON in the crash folder. Ahead of time, install() and
 * setEnabled() leave the fixed start of the record, the folder and a switch in static storage. A
 * failure enters through one of the three handlers and passes the gate in recordOnce();
 * writeRecord() then adds the failure name, time and stack, and writeFile() stores the text under
 * a temporary name before renaming it. The buffers have no lock, so the handlers rely on that gate
 * to let one thread in.
 */
#include "telemetry/CrashReporter.h"

#include "platform/CrashSafeFiles.h"
#include "platform/FatalSignals.h"

#include <atomic>

// Everything here may run inside a dying process: plain loops over static
// buffers, no library calls that allocate or lock.

namespace orvel::telemetry
{
namespace
{
constexpr int maxFrames = 48;
constexpr std::size_t frameTextSize = 320;

char productBuffer[64] = "app";
char crashFolderBuffer[2048] = {};
char moduleNameBuffer[256] = {};
char prefixBuffer[1024] = {};
char recordBuffer[16384] = {};
char pathBuffer[2048 + 512] = {};
char finalPathBuffer[2048 + 512] = {};
char frameTexts[maxFrames][frameTextSize];
void* frameAddresses[maxFrames];

std::atomic<bool> installed { false };
std::atomic<bool> enabled { false };
// Set by the first handler and not cleared again, so a second failure in the same process finds it
// set. writingThread and recordDone tell later handlers whose record it is and when it is
// finished.
std::atomic_flag written = ATOMIC_FLAG_INIT;
std::atomic<long> writingThread { 0 };
std::atomic<bool> recordDone { false };

// How long a fault on a second thread lets the first one finish its record
// before its own signal ends the process.
constexpr int recordWaitMs = 5000;
constexpr int recordWaitStepMs = 5;

// A bounded writer into one of the buffers; whatever does not fit is cut off.
struct Writer
{
    char* data;
    std::size_t capacity;
    std::size_t length = 0;

    Writer (char* d, std::size_t c) noexcept : data (d), capacity (c) { data[0] = 0; }

    void put (char c) noexcept
    {
        // One byte stays reserved for the closing zero: with capacity 4, three characters fit and
        // the fourth is dropped.
        if (length + 1 < capacity)
        {
            data[length++] = c;
            data[length] = 0;
        }
    }

    void text (const char* s) noexcept
    {
        for (; s != nullptr && *s != 0; ++s)
            put (*s);
    }

    // Quotes and backslashes get a backslash, control characters become a space, and bytes from
    // 0x80 up pass unchanged, so UTF-8 text survives. Null gives an empty JSON string.
    void jsonString (const char* s) noexcept
    {
        put ('"');

        for (; s != nullptr && *s != 0; ++s)
        {
            const auto c = static_cast<unsigned char> (*s);

            if (c == '"' || c == '\\')
            {
                put ('\\');
                put (static_cast<char> (c));
            }
            else
            {
                put (c < 0x20 ? ' ' : static_cast<char> (c));
            }
        }

        put ('"');
    }

    void decimal (std::int64_t value) noexcept
    {
        char digits[24];
        int n = 0;
        // The negation is done unsigned because the smallest int64 has no positive counterpart;
        // its magnitude, 2 to the power 63, still fits.
        auto magnitude = value < 0 ? -static_cast<std::uint64_t> (value) : static_cast<std::uint64_t> (value);

        // Digits come out lowest first, so 305 is stored as 5, 0, 3 and written backwards below.
        // The body runs before the test, which makes 0 print as one digit.
        do
        {
            digits[n++] = static_cast<char> ('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 && n < 24);

        if (value < 0)
            put ('-');

        while (n > 0)
            put (digits[--n]);
    }

    void hex (std::uintptr_t value) noexcept
    {
        char digits[20];
        int n = 0;

        do
        {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0 && n < 20);

        while (n > 0)
            put (digits[--n]);
    }
};

void copyCut (char* target, std::size_t capacity, const char* source) noexcept
{
    Writer w (target, capacity);
    w.text (source);
}

bool startsWith (const char* text, const char* prefix) noexcept
{
    for (; *prefix != 0; ++text, ++prefix)
        if (*text != *prefix)
            return false;

    return true;
}

bool equal (const char* a, const char* b) noexcept
{
    for (; *a != 0 && *a == *b; ++a, ++b) {}
    return *a == *b;
}

char lower (char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c; }

bool containsIgnoringCase (const char* text, const char* part) noexcept
{
    for (; *text != 0; ++text)
    {
        const char* t = text;
        const char* p = part;

        while (*p != 0 && *t != 0 && lower (*t) == lower (*p))
        {
            ++t;
            ++p;
        }

        if (*p == 0)
            return true;
    }

    return false;
}

const char* fileNameOf (const char* path) noexcept
{
    const char* name = path;

    for (const char* p = path; *p != 0; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;

    return name;
}

// The distribution's own libraries (the C and C++ runtimes, ALSA, JACK):
// what the system folder is on other platforms.
bool isSystemLibrary (const char* path) noexcept
{
    return startsWith (path, "/lib/") || startsWith (path, "/lib64/")
        || startsWith (path, "/usr/lib/") || startsWith (path, "/usr/lib64/");
}

bool isPluginPath (const char* path) noexcept
{
    // The match may be anywhere in the path, since the binary lies deeper in the bundle:
    // /x/Foo.vst3/Contents/Foo.so counts because of its folder.
    for (auto* bundle : { ".vst3", ".component", ".vst", ".clap", ".aaxplugin" })
        if (containsIgnoringCase (path, bundle))
            return true;

    return false;
}

// "<crash folder>/crash-<product>-<time>-<process id><extension>"
void buildRecordPath (char* buffer, std::size_t capacity, std::int64_t time, const char* extension) noexcept
{
    Writer w (buffer, capacity);
    w.text (crashFolderBuffer);
    w.put ('/');
    w.text ("crash-");
    w.text (productBuffer);
    w.put ('-');
    w.decimal (time);
    w.put ('-');
    w.decimal (tarvik::platform::crashsafe::processId());
    w.text (extension);
}

void visitFrame (void*, int index, const char* path, std::uintptr_t offset)
{
    if (index >= 0 && index < maxFrames)
        CrashReporter::describeFrame (path, offset, frameTexts[index], frameTextSize);
}

void appendStack (Writer& w) noexcept
{
    const int count = tarvik::platform::captureStackFrames (frameAddresses, maxFrames);

    // A frame that findFrameModules does not report keeps this text, so the stack array still has
    // one entry per address.
    for (int i = 0; i < count; ++i)
        copyCut (frameTexts[i], frameTextSize, "?");

    tarvik::platform::findFrameModules (frameAddresses, count, visitFrame, nullptr);

    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            w.put (',');

        w.jsonString (frameTexts[i]);
    }
}
} // namespace

void CrashReporter::install (const char* product, const char* version, const char* os,
                             const char* osVersion, const char* cpu,
                             const char* crashFolder, const char* moduleName)
{
    // Copies, not pointers, because Session::start passes the text of temporary strings that are
    // gone after the call.
    copyCut (productBuffer, sizeof (productBuffer), product);
    copyCut (crashFolderBuffer, sizeof (crashFolderBuffer), crashFolder);
    copyCut (moduleNameBuffer, sizeof (moduleNameBuffer), moduleName);

    // The JSON object stays open after the cpu value; writeRecord() goes on from there with a
    // comma and closes it.
    Writer w (prefixBuffer, sizeof (prefixBuffer));
    w.put ('{');
    w.jsonString ("t");
    w.put (':');
    w.jsonString ("crash");

    const char* const keys[] = { "product", "kind", "version", "os", "osVersion", "cpu" };
    const char* const values[] = { product, "app", version, os, osVersion, cpu };

    for (size_t i = 0; i < sizeof (keys) / sizeof (keys[0]); ++i)
    {
        w.put (',');
        w.jsonString (keys[i]);
        w.put (':');
        w.jsonString (values[i]);
    }

    // exchange returns the previous value, so a second install() refreshes the buffers but leaves
    // the handlers alone.
    if (! installed.exchange (true))
    {
        tarvik::platform::FatalHandlers handlers;
        handlers.onSignal = &CrashReporter::onFatalSignal;
        handlers.onUncaughtException = &CrashReporter::onUncaughtException;
        handlers.onPureVirtualCall = &CrashReporter::onPureCall;
        tarvik::platform::installFatalHandlers (handlers);
    }
}

void CrashReporter::setEnabled (bool on) noexcept { enabled.store (on); }
bool CrashReporter::isEnabled() noexcept          { return enabled.load(); }

bool CrashReporter::writeRecord (const char* signalName) noexcept
{
    if (! enabled.load() || crashFolderBuffer[0] == 0)
        return false;

    // Read once, so that "at" in the record and the time in the file name agree.
    const auto now = tarvik::platform::crashsafe::unixTimeNow();

    Writer w (recordBuffer, sizeof (recordBuffer));
    w.text (prefixBuffer);
    w.put (',');
    w.jsonString ("signal");
    w.put (':');
    w.jsonString (signalName);
    w.put (',');
    w.jsonString ("at");
    w.put (':');
    w.decimal (now);
    w.put (',');
    w.jsonString ("stack");
    w.text (":[");
    appendStack (w);
    w.text ("]}\n");

    return writeFile (recordBuffer, w.length, now);
}

bool CrashReporter::writeFile (const char* record, std::size_t length, std::int64_t time) noexcept
{
    namespace cs = tarvik::platform::crashsafe;

    if (crashFolderBuffer[0] == 0)
        return false;

    // The usage folder above, then the crash folder itself.
    {
        // pathBuffer is borrowed for the parent path here, so this block must finish before
        // buildRecordPath() fills it with the record's name.
        Writer parent (pathBuffer, sizeof (pathBuffer));
        parent.text (crashFolderBuffer);

        while (parent.length > 1 && pathBuffer[parent.length - 1] == '/')
            pathBuffer[--parent.length] = 0;

        std::size_t cut = parent.length;

        while (cut > 0 && pathBuffer[cut - 1] != '/')
            --cut;

        // cut is one past the last slash. For /a/usage/crash it is 9, and the zero at index 8
        // leaves /a/usage. At 0 or 1 there is no parent to create: the path has no slash, or the
        // parent is the root.
        if (cut > 1)
        {
            pathBuffer[cut - 1] = 0;
            cs::makeFolder (pathBuffer);
        }

        cs::makeFolder (crashFolderBuffer);
    }

    // The .part name does not match the *.json pattern of recordsIn(), so a record shows up in the
    // listing only once it is complete and renamed.
    buildRecordPath (pathBuffer, sizeof (pathBuffer), time, ".part");
    buildRecordPath (finalPathBuffer, sizeof (finalPathBuffer), time, ".json");

    if (! cs::writeWholeFile (pathBuffer, record, length))
    {
        cs::removeFile (pathBuffer);
        return false;
    }

    if (! cs::renameReplacing (pathBuffer, finalPathBuffer))
    {
        cs::removeFile (pathBuffer);
        return false;
    }

    return true;
}

void CrashReporter::describeFrame (const char* modulePath, std::uintptr_t offset, char* out, std::size_t capacity) noexcept
{
    // Must come first: the Writer's constructor stores a zero even when there is no room for one.
    if (capacity == 0)
        return;

    Writer w (out, capacity);

    if (modulePath == nullptr || modulePath[0] == 0)
    {
        w.text ("?");
        return;
    }

    const char* fileName = fileNameOf (modulePath);
    // The order of the tests decides: own names win over the plug-in test, which wins over the
    // system folders. An own library inside a .vst3 bundle is therefore named with its offset.
    const bool own = (moduleNameBuffer[0] != 0 && equal (fileName, moduleNameBuffer))
                  || startsWith (fileName, "Orvel") || startsWith (fileName, "Tarvik");

    // A plug-in's name never enters a record, even when it sits in a system
    // folder (/usr/lib/vst3).
    if (! own && isPluginPath (modulePath))
    {
        w.text ("plugin");
        return;
    }

    if (own || isSystemLibrary (modulePath))
    {
        // For example, /usr/lib/libasound.so.2 with offset 0x1f40 becomes libasound.so.2+0x1f40;
        // the folder is dropped.
        w.text (fileName);
        w.text ("+0x");
        w.hex (offset);
        return;
    }

    w.text ("other");
}

namespace
{
// The first handler writes the record. A handler on another thread waits for
// it, so that its own signal does not end the process under a half-written
// record; a fault inside the writer itself (same thread) does not wait.
void recordOnce (const char* signalName) noexcept
{
    namespace cs = tarvik::platform::crashsafe;

    // test_and_set returns the old value in one atomic step, so of two threads failing together
    // exactly one gets in.
    if (! written.test_and_set())
    {
        // Stored before the record is built, so a fault inside the writer finds its own thread id
        // below and returns at once.
        writingThread.store (cs::threadId());
        CrashReporter::writeRecord (signalName);
        // Set even when writeRecord() returned false, for example while reports are off; waiting
        // threads would otherwise sleep the full 5 seconds for nothing.
        recordDone.store (true);
        return;
    }

    if (writingThread.load() == cs::threadId())
        return;

    for (int waited = 0; waited < recordWaitMs && ! recordDone.load(); waited += recordWaitStepMs)
        cs::sleepMilliseconds (recordWaitStepMs);
}
} // namespace

void CrashReporter::onFatalSignal (const char* signalName) noexcept { recordOnce (signalName); }
void CrashReporter::onUncaughtException() noexcept                  { recordOnce ("CPP_EXCEPTION"); }
void CrashReporter::onPureCall() noexcept                           { recordOnce ("PURE_VIRTUAL_CALL"); }

} // namespace orvel::telemetry
