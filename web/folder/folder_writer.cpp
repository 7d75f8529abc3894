// The folder kiroplay --web makes: every source checked before anything is written, then each file staged and
// renamed into place.
#include "folder_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "page_folder.h"
#include "settings/parameter_file.h"
#include "support/printable.h"
#include "support/staged_files.h"

namespace kiro::web {
namespace {

std::string Shown(const std::string &path) { return kiro::support::Printable(path); }

std::string ErrnoText(int error) { return std::strerror(error); }

// Splits as text, without asking the file system: "a/b" gives "a", "/b" gives "/", and a bare "b"
// gives "." so that the result can be passed to realpath or put before a file name.
std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The entry a path names: its folder resolved and its last part as it stands.
std::string EntryOf(const std::string &path) {
    // The last part is left unresolved because a rename replaces the entry itself, not what a link
    // there points to. A link in the folder that leads to the source is thus a different entry
    // from the source and gets replaced by a real copy.
    char *resolved = ::realpath(FolderOf(path).c_str(), nullptr);
    // With a folder that cannot be resolved the path is returned as given, so two spellings of it
    // then compare as different.
    if (resolved == nullptr) return path;
    std::string entry = std::string(resolved) + "/" + path.substr(path.rfind('/') + 1);
    std::free(resolved);
    return entry;
}

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // One owner per descriptor: a copy would close the same number twice, perhaps after the system
    // has given it to another file.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it; the destructor then finds -1 and does
    // nothing.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A regular file opened for reading, or why not: a FIFO would block and a device never ends.
std::string OpenSource(const std::string &path, Descriptor &out) {
    // Without O_NONBLOCK the open itself would wait on a FIFO that has no writer, before fstat
    // could refuse it. The flag is taken off again once the file is known to be regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        return error == ENOENT ? Shown(path) + " does not exist" : Shown(path) + " cannot be read: " + ErrnoText(error);
    }
    Descriptor file(fd);
    struct stat status {};
    // The check is made on the open descriptor, not on the path, so the file that was checked is
    // the file that will be read. On a refusal the local owner closes it and out keeps what it
    // had.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return Shown(path) + " is not a regular file";
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.Reset(file.Release());
    return "";
}

// True with got at 0 means the end of the file; false means a read error, with errno still set for
// the caller and got untouched. A read may give fewer bytes than size, so callers loop until 0.
bool ReadSome(int fd, char *data, size_t size, size_t &got) {
    for (;;) {
        const ssize_t read = ::read(fd, data, size);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return false;
        got = size_t(read);
        return true;
    }
}

// A new file beside its place, renamed over it once its content is whole; removed when it is not.
class StagedFile {
public:
    explicit StagedFile(const std::string &path) : m_path(path) {
        // Staged in the destination's own folder because rename cannot move a file from one file
        // system to another.
        m_staged = FolderOf(path) + "/.kiroplay-XXXXXX";
        // Held to the end of the constructor, so that making the file and registering its name are
        // not split by a signal, which would leave a staged file nobody knows to remove.
        const kiro::support::SignalsHeld hold;
        m_fd = ::mkstemp(m_staged.data());
        if (m_fd < 0) {
            m_error = errno;
            // An empty name tells Discard that there is nothing to unlink.
            m_staged.clear();
            return;
        }
        kiro::support::StagedFileMade(m_staged);
        // The mask can only be read by setting it, so it is set to 0 and put back at once. mkstemp
        // makes the file for its owner alone; with a mask of 022 it becomes 0644, like an ordinary
        // new file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
    ~StagedFile() { Discard(); }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // The first error sticks: later calls write nothing and return false, and Commit reports it.
    // Callers may therefore ignore the result, as WriteText does.
    bool Write(const char *data, size_t size) {
        while (size > 0 && m_error == 0 && m_fd >= 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0) {
                if (errno != EINTR) m_error = errno;
                continue;
            }
            // A write may take only part of the data, so the loop goes on with the rest.
            data += written;
            size -= size_t(written);
        }
        return m_error == 0 && m_fd >= 0;
    }

    // "" when the file is in place, else why not.
    std::string Commit() {
        if (m_fd >= 0 && m_error == 0 && ::close(m_fd) != 0) m_error = errno;
        m_fd = -1;
        // Reached without an error only when the writes and the close succeeded, since a close can
        // still report a failed write. Until this rename the old file at the destination is
        // untouched.
        if (m_error == 0 && ::rename(m_staged.c_str(), m_path.c_str()) != 0) m_error = errno;
        if (m_error != 0) {
            Discard();
            return Shown(m_path) + " could not be written: " + ErrnoText(m_error);
        }
        kiro::support::StagedFileDone(m_staged);
        // Cleared so that the destructor's Discard does not unlink or unregister a name that is no
        // longer this object's.
        m_staged.clear();
        return "";
    }

    // Lets a caller record a failure on the reading side, so that Commit discards the staged file
    // instead of putting a short one in place.
    void SetError(int error) { m_error = error; }
    bool Failed() const { return m_error != 0 || m_fd < 0; }

private:
    void Discard() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (!m_staged.empty()) {
            ::unlink(m_staged.c_str());
            kiro::support::StagedFileDone(m_staged);
        }
        m_staged.clear();
    }
    std::string m_path;
    std::string m_staged;
    int m_fd = -1;
    int m_error = 0;
};

std::string WriteText(const std::string &path, const std::string &text) {
    StagedFile file(path);
    file.Write(text.data(), text.size());
    return file.Commit();
}

std::string Copy(const std::string &source, const std::string &destination) {
    // A source already at its destination is left alone, as when the exported file lies in the
    // published folder or the page's files are published into their own folder.
    if (EntryOf(source) == EntryOf(destination)) return "";
    Descriptor input;
    const std::string problem = OpenSource(source, input);
    if (!problem.empty()) return problem;
    StagedFile output(destination);
    std::unique_ptr<char[]> piece(new char[65536]);
    for (;;) {
        size_t got = 0;
        if (!ReadSome(input.Get(), piece.get(), 65536, got)) {
            output.SetError(errno);
            break;
        }
        // Both the end of the input and a failed write leave the loop; Commit tells them apart by
        // the recorded error.
        if (got == 0 || !output.Write(piece.get(), got)) break;
    }
    return output.Commit();
}

// Streams the source through WriteFileScript, which pulls bytes with the first callback and pushes
// the script's text with the second. The index is counted from 1 and must match the number in the
// destination's name.
std::string WriteScript(const std::string &source, size_t index, const std::string &destination) {
    Descriptor input;
    const std::string problem = OpenSource(source, input);
    if (!problem.empty()) return problem;
    StagedFile output(destination);
    const bool written = WriteFileScript(
        index,
        [&](char *data, size_t size, size_t &got) {
            if (ReadSome(input.Get(), data, size, got)) return true;
            output.SetError(errno);
            return false;
        },
        [&](const char *data, size_t size) { return output.Write(data, size); });
    // A script that failed with no error recorded by either callback still needs one, or Commit
    // would rename an incomplete script into place.
    if (!written && !output.Failed()) output.SetError(EIO);
    return output.Commit();
}

std::string SizeOf(const std::string &path, uint64_t &size) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return Shown(path) + " cannot be read: " + ErrnoText(errno);
    size = uint64_t(status.st_size);
    return "";
}

// The folder, made when missing; why it cannot be used otherwise.
std::string PrepareFolder(const std::string &folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode) ? "" : Shown(folder) + " is not a folder";
    }
    if (errno != ENOENT) return "the folder " + Shown(folder) + " cannot be used: " + ErrnoText(errno);
    if (::mkdir(folder.c_str(), 0777) != 0)
        return "the folder " + Shown(folder) + " cannot be made: " + ErrnoText(errno);
    return "";
}

// The ranges are the controls below U+0020, then U+007F to U+009F; U+2028 and U+2029 are the line
// and paragraph separators.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::string PublishedNameOf(const std::string &path) {
    size_t slash = path.rfind('/');
    // A backslash separates only when the path has no "/": "C:\x\run.act" gives "run.act", while
    // "a/b\c" gives "b\c".
    if (slash == std::string::npos) slash = path.rfind('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string out;
    for (size_t at = 0; at < name.size();) {
        char32_t point = 0;
        const size_t length = kiro::support::Utf8Sequence(name, at, point);
        if (length == 0) {
            out += name[at++];  // a byte that is no UTF-8 stays, as the wizard keeps it
            continue;
        }
        // One "_" stands for the whole character, so the three bytes of U+2028 become a single
        // "_".
        out += IsControl(point) ? std::string("_") : name.substr(at, length);
        at += length;
    }
    return out;
}

std::string ParameterFileNameOf(const std::string &path) {
    const std::string name = PublishedNameOf(path);
    // The wizard counts the four in its own text's units: a character beyond U+FFFF is two of them.
    // A cut between the two leaves the first alone, which the wizard writes as U+FFFD.
    struct Unit {
        // The byte offset where the character starts; both units of a pair carry the same one, so
        // cutting at either drops the whole character's bytes.
        size_t at;
        bool secondHalf;
    };
    std::vector<Unit> units;
    for (size_t at = 0; at < name.size();) {
        char32_t point = 0;
        const size_t length = kiro::support::Utf8Sequence(name, at, point);
        units.push_back({at, false});
        if (length != 0 && point > 0xFFFF) units.push_back({at, true});
        at += length == 0 ? 1 : length;
    }
    if (units.size() < 4) return name + ".ini";
    // The first of the last four units, where the kept text ends. "scene.abc" has nine, so the cut
    // is at unit 5 and gives "scene.ini". In "x", U+1F600, ".ab" there are six, the cut falls on
    // the pair's second half, and the result is "x", U+FFFD, ".ini".
    const Unit &cut = units[units.size() - 4];
    return name.substr(0, cut.at) + (cut.secondHalf ? "\xEF\xBF\xBD" : "") + ".ini";
}

std::string FileAddressOf(const std::string &absolutePath) {
    std::string address = "file://";
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            address += char(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

FolderOutcome MakePageFolder(const FolderRequest &request) {
    FolderOutcome outcome;
    // Leaves made false, so a caller can tell failure from success without looking at the text.
    const auto fail = [&](const std::string &problem) {
        outcome.problem = problem;
        return outcome;
    };
    const std::string settingsProblem = kiro::player::SettingsProblem(request.settings);
    if (!settingsProblem.empty()) return fail("the settings cannot be published: " + settingsProblem);

    // Every source is there and readable before anything is written.
    std::vector<std::string> sources{request.file};
    sources.insert(sources.end(), request.actions.begin(), request.actions.end());
    for (const std::string &source : sources) {
        // Opened only as a test and closed at the end of each turn; the copying opens the source
        // again and can still fail.
        Descriptor file;
        const std::string problem = OpenSource(source, file);
        if (!problem.empty()) return fail(problem);
    }
    for (const std::string &page : PageFileNames()) {
        const std::string path = request.pageFiles + "/" + page;
        if (::access(path.c_str(), R_OK) != 0) {
            return fail(Shown(path) + " is missing: the page's files lie beside the program that publishes");
        }
    }
    const std::string iniName = ParameterFileNameOf(request.file);
    const std::string fileName = PublishedNameOf(request.file);
    // Names no source may take. The exported file's own name joins them after its turn, so an
    // action may not share it, but the actions' names are not added: two actions of one name are
    // allowed.
    std::vector<std::string> taken{iniName, "index.html", "meshviewer.qvd"};
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string name = PublishedNameOf(sources[i]);
        for (const std::string &other : taken) {
            if (name == other || IsPageName(name)) {
                return fail(Shown(sources[i]) + " cannot be published as " + Shown(name) +
                            ": the page needs that name for another file");
            }
        }
        if (i == 0) taken.push_back(name);
    }
    const std::string prepared = PrepareFolder(request.folder);
    if (!prepared.empty()) return fail(prepared);
    // Resolved only now because realpath needs the folder to exist. The absolute result is what
    // makes outcome.page absolute, whatever the request's spelling.
    char *resolved = ::realpath(request.folder.c_str(), nullptr);
    if (resolved == nullptr)
        return fail("the folder " + Shown(request.folder) + " cannot be used: " + ErrnoText(errno));
    const std::string folder = resolved;
    std::free(resolved);

    // The parameter file, the copies (an action of a name taken before replaces it), the page and its scripts.
    std::vector<kiro::player::ParameterAction> actions;
    // One entry for each published name, in the order the data scripts are numbered.
    struct Carried {
        std::string name, source;
    };
    std::vector<Carried> carried{{fileName, request.file}};
    for (const std::string &action : request.actions) {
        const std::string name = PublishedNameOf(action);
        // The parameter file lists each requested action, repeated names included, while carried
        // holds a name once. With "a/run.act" and "b/run.act" there are two actions here and one
        // carried entry, read from "b/run.act".
        actions.push_back({name, kiro::player::ActionNameOf(name)});
        bool replaced = false;
        for (Carried &c : carried) {
            if (c.name == name) c.source = action, replaced = true;
        }
        if (!replaced) carried.push_back({name, action});
    }
    const std::string ini = kiro::player::WriteParameterFile(request.settings, fileName, actions);
    // From here the first problem skips all later steps; files already renamed into the folder
    // stay there.
    std::string problem = WriteText(folder + "/" + iniName, ini);
    for (size_t i = 0; problem.empty() && i < sources.size(); ++i) {
        problem = Copy(sources[i], folder + "/" + PublishedNameOf(sources[i]));
    }
    for (size_t i = 0; problem.empty() && i < PageFileNames().size(); ++i) {
        problem = Copy(request.pageFiles + "/" + PageFileNames()[i], folder + "/" + PageFileNames()[i]);
    }
    std::vector<ListedFile> listed;
    for (size_t i = 0; problem.empty() && i < carried.size(); ++i) {
        // Scripts count from 1: the exported file is script 1 and the first carried action script
        // 2.
        problem = WriteScript(carried[i].source, i + 1, folder + "/" + FileScriptName(i + 1));
        uint64_t size = 0;
        if (problem.empty()) problem = SizeOf(carried[i].source, size);
        listed.push_back({carried[i].name, size});
    }
    // Written last, once the scripts it lists are in place. Entry i of listed belongs to script i
    // + 1, so the two orders must stay the same. It also carries the same parameter text that was
    // written to the .ini file.
    if (problem.empty()) problem = WriteText(folder + "/" + kDataScriptName, DataScript(iniName, ini, listed));
    if (!problem.empty()) return fail(problem);
    outcome.made = true;
    outcome.page = folder + "/" + kPageName;
    return outcome;
}

}  // namespace kiro::web
