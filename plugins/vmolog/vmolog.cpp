// The run-time logging library: printf-style lines into its own file,
// "$VMOLOG_FILE", else "$AMBREL_HOME/log/vmolog.log", else "~/.ambrel/log/vmolog.log".
// Levels 1 (error) to 4 (debug) are written up to "$VMOLOG_LEVEL" (default 4).

#include "msvcwideformat.h"
#include "vmolog/vmologapi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <locale.h>
#include <mutex>
#include <string>
#include <vector>

#define VMOLOG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Held by appendLine() from opening the file to closing it, so that lines from several threads of
// the process do not mix.
std::mutex g_mutex;
std::wstring g_logName = L"vmolog";
int g_maxLevel = -1; // set by explicitDefineLogLevel

// The log file stays open from one line to the next while its path stays the
// same: opening it, and making its folders, for every line cost more than the
// line. A file removed meanwhile is made anew within a second. Closed when the
// library is unloaded.
class OpenLog
{
public:
    ~OpenLog() { close(); }

    int fileFor(const std::string& path, std::time_t now);

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    std::string m_path;
    int m_fd = -1;
    std::time_t m_checked = -1; // the second the file was last seen still there
};

OpenLog g_open;

// The local time stamp of the second being written, made once per second.
struct Stamp
{
    std::time_t second = -1;
    char text[32] = {};
};

Stamp g_stamp;

// A level of 0 or more set by the program wins; a negative one leaves the choice to the
// environment, which is read again at each call. Text that is no number counts as 0 through atoi,
// and canWrite() then refuses every level.
int maxLevel()
{
    if (g_maxLevel >= 0)
        return g_maxLevel;
    const char* env = std::getenv("VMOLOG_LEVEL");
    return env && *env ? std::atoi(env) : 4;
}

// A variable that is set but empty counts as unset. With neither home variable the log goes to
// "/tmp/log/vmolog.log".
std::string logFilePath()
{
    if (const char* file = std::getenv("VMOLOG_FILE"); file && *file)
        return file;
    std::string home;
    if (const char* ambrelHome = std::getenv("AMBREL_HOME"); ambrelHome && *ambrelHome)
        home = ambrelHome;
    else if (const char* userHome = std::getenv("HOME"); userHome && *userHome)
        home = std::string(userHome) + "/.ambrel";
    else
        home = "/tmp";
    return home + "/log/vmolog.log";
}

void makeParentFolders(const std::string& path)
{
    // For "/a/b/c.log" this makes "/a", then "/a/b"; starting at 1 skips the root slash. Results
    // are ignored because an existing folder is an error too, and a folder that is really missing
    // shows when the file cannot be opened.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        ::mkdir(path.substr(0, pos).c_str(), 0755);
}

// Encodes by hand, so the result does not depend on the locale. Each wchar_t is taken as one whole
// code point: 0x20AC becomes the bytes E2 82 AC.
std::string toUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<unsigned long>(wc);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Narrow (%S) arguments are the suite's UTF-8 texts. The wide printf reads them
// with the thread's character set, which under the C locale knows no byte above
// 0x7F: formatting then fails and no larger buffer helps. The call runs under a
// UTF-8 character set of its own, without touching the process's locale.
locale_t utf8Locale()
{
    // Made by the first call and kept until the process ends. Only the character type is taken
    // from the named locale; number formats stay those of "C". Null when none of the names is
    // installed, and formatWide() then keeps the thread's current locale.
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t found = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                return found;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return locale;
}

constexpr size_t kFirstLineChars = 512;
constexpr size_t kLongestLineChars = size_t(1) << 20;

// vswprintf reports a short buffer only as a failure, without the size it needs, so the text is
// formatted again with four times the room until it fits.
std::wstring formatWide(const std::wstring& format, va_list args)
{
    const locale_t utf8 = utf8Locale();
    const locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    std::vector<wchar_t> buffer(kFirstLineChars);
    std::wstring result;
    for (;;) {
        // A va_list can be read only once, so each attempt takes a fresh copy.
        va_list copy;
        va_copy(copy, args);
        // Cleared so that an EILSEQ seen below comes from this attempt and not from an earlier
        // call.
        errno = 0;
        const int written = std::vswprintf(buffer.data(), buffer.size(), format.c_str(), copy);
        va_end(copy);
        if (written >= 0) {
            result.assign(buffer.data(), size_t(written));
            break;
        }
        if (errno == EILSEQ) {
            // Not a matter of room: the arguments hold bytes of no character.
            result = L"<unreadable narrow text> " + format;
            break;
        }
        // Tested before growing, so the last buffer may exceed the limit: sizes run 512, 2048 and
        // so on to 524288, then 2097152, and a failure there ends the loop. This also stops a
        // format that can never succeed.
        if (buffer.size() >= kLongestLineChars) {
            result = L"<line too long or bad format>";
            break;
        }
        buffer.resize(buffer.size() * 4);
    }
    // The calling thread gets its own locale back; otherwise its later text handling would run
    // under this one.
    if (utf8)
        uselocale(previous);
    return result;
}

int OpenLog::fileFor(const std::string& path, std::time_t now)
{
    if (m_fd >= 0 && path == m_path && now == m_checked)
        return m_fd;
    // Once a second, not for every line: a system call costs about as much as the rest of a line.
    struct stat open
    {
    };
    if (m_fd >= 0 && path == m_path && ::fstat(m_fd, &open) == 0 && open.st_nlink > 0) {
        m_checked = now;
        return m_fd;
    }
    close();
    makeParentFolders(path);
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    m_path = path;
    m_checked = now;
    return m_fd;
}

const char* stampOf(std::time_t now)
{
    if (now != g_stamp.second) {
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(g_stamp.text, sizeof g_stamp.text, "%Y-%m-%d %H:%M:%S", &local);
        g_stamp.second = now;
    }
    return g_stamp.text;
}

void appendLine(int level, const char* file, int line, const char* function, const wchar_t* tag,
                const std::string& utf8Message)
{
    const std::time_t now = std::time(nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string text = std::string(stampOf(now)) + " [" + std::to_string(level) + "] [" +
                       toUtf8(tag ? tag : L"") + "] " + (file && *file ? file : "") + ":" +
                       std::to_string(line) + " " + (function ? function : "") + " " + utf8Message + "\n";
    const int fd = g_open.fileFor(logFilePath(), now);
    if (fd < 0)
        return;
    // One write per line: with O_APPEND, lines of several processes do not mix.
    for (size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

} // namespace

VMOLOG_EXPORT void explicitDefineLogName(const wchar_t* name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logName = name ? name : L"";
}

VMOLOG_EXPORT void explicitDefineLogMode(int) {}

VMOLOG_EXPORT void explicitDefineLogLevel(int level)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_maxLevel = level;
}

VMOLOG_EXPORT void explicitDefineProductNameForLogPath(const wchar_t*) {}

VMOLOG_EXPORT void onAboutToQuit() {}

VMOLOG_EXPORT int getVmoLogSavePath(wchar_t* buffer, int bufferChars)
{
    // A missing or too small buffer is left untouched and the answer is the room needed,
    // terminator included. For a path of 20 bytes, a buffer of 20 gives 21, while a buffer of 21
    // is filled and gives 20.
    const std::string path = logFilePath();
    if (!buffer || bufferChars <= int(path.size()))
        return int(path.size()) + 1;
    std::mbstowcs(buffer, path.c_str(), size_t(bufferChars));
    return int(path.size());
}

VMOLOG_EXPORT bool canWrite(int level)
{
    return level >= 1 && level <= maxLevel();
}

VMOLOG_EXPORT void writeMsg(int level, const wchar_t* tag, const wchar_t* text)
{
    // There is no source position to show, so after the time a line reads "[2] [solvix] :0  text".
    if (canWrite(level))
        appendLine(level, "", 0, "", tag, toUtf8(text ? text : L""));
}

VMOLOG_EXPORT void writeMsgFmt(int level, const char* file, int line, const char* function,
                               const wchar_t* tag, const char* format, va_list args)
{
    if (!canWrite(level) || !format)
        return;
    std::vector<char> buffer(1024);
    va_list copy;
    va_copy(copy, args);
    // vsnprintf returns the full length without the terminator, so one second pass is enough. A
    // text of 1023 characters fits at once; one of 1024 needs the larger buffer of 1025.
    const int needed = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (needed < 0)
        return;
    if (size_t(needed) >= buffer.size()) {
        buffer.resize(size_t(needed) + 1);
        va_copy(copy, args);
        std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
    }
    appendLine(level, file, line, function, tag, std::string(buffer.data()));
}

VMOLOG_EXPORT void writeMsgFmtW(int level, const char* file, int line, const char* function,
                                const wchar_t* tag, const wchar_t* format, va_list args)
{
    if (!canWrite(level) || !format)
        return;
    // The format is translated first: without that, a plain "%s" would read a wide argument as
    // narrow bytes.
    appendLine(level, file, line, function, tag, toUtf8(formatWide(msvcToPosixWideFormat(format), args)));
}
