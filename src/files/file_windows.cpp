// The file layer on Windows: UTF-8 paths handed to the wide-character API,
// positioned reads and writes through OVERLAPPED offsets, and the whole-file
// replacement's rename made durable by MoveFileExW's write-through, read-only
// mapped views, and copies through a buffer (Windows has no positioned copy
// between two open handles).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/fileerror.h"
#include "files/filesystem.h"
#include "files/fileview.h"
#include "files/tempname.h"

namespace raffolo {

namespace {

// ReadFile and WriteFile take at most a DWORD of bytes per call.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// Paths are UTF-8; Windows takes UTF-16.
std::wstring widePath(const char* operation, const std::string& path) {
    if (path.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                           static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) throw FileError(operation, path, "The file name is not valid UTF-8");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        wide.data(), length);
    return wide;
}

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// One WriteFile at `offset`; returns how many bytes it wrote.
bool writeSome(HANDLE handle, std::uint64_t offset, const char* data, std::size_t size,
               DWORD& put) {
    OVERLAPPED position = at(offset);
    put = 0;
    return WriteFile(handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &put,
                     &position) != 0;
}

bool setLength(HANDLE handle, std::uint64_t size) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool identityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(handle, &info) != 0;
}

// The volume and file index of `path`, which name one file however it is
// reached (links included).
bool identityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    std::wstring wide;
    try {
        wide = widePath("open", path);
    } catch (const FileError&) {
        return false;
    }
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = identityOf(handle, info);
    CloseHandle(handle);
    return known;
}

FileIdentity identityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool sameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool exists(const std::string& path) {
    try {
        return GetFileAttributesW(widePath("open", path).c_str()) != INVALID_FILE_ATTRIBUTES;
    } catch (const FileError&) {
        return false;
    }
}

class WindowsFile final : public OpenFile {
public:
    WindowsFile(HANDLE handle, std::string path) : OpenFile(std::move(path)), handle_(handle) {}
    ~WindowsFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    std::uint64_t size() const override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_, &size))
            throw windowsError("read the size of", path(), GetLastError());
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        OVERLAPPED position = at(offset);
        DWORD got = 0;
        if (ReadFile(handle_, buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                     &position))
            return got;
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        throw windowsError("read", path(), error);
    }

    void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            DWORD put = 0;
            if (!writeSome(handle_, offset + done, data + done, size - done, put))
                throw windowsError("write", path(), GetLastError());
            if (put == 0) throw systemError("write", path(), ENOSPC);
            done += put;
        }
    }

    void cutBack(std::uint64_t size) override {
        if (!setLength(handle_, size)) throw windowsError("truncate", path(), GetLastError());
    }

    void sync() override {
        if (!FlushFileBuffers(handle_)) {
            const DWORD error = GetLastError();
            // A handle open for reading only has nothing of its own to flush
            // (fsync allows it; FlushFileBuffers refuses it).
            if (error == ERROR_ACCESS_DENIED) return;
            throw windowsError("flush", path(), error);
        }
    }

    void close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!CloseHandle(handle)) throw windowsError("close", path(), GetLastError());
    }

    // Byte-range locks through LockFileEx. Like the open-file-description
    // locks of the POSIX layer they belong to the handle they were taken
    // through. The locked byte lies far past any data, so Windows'
    // enforcement of locked ranges never touches a read or write. A File
    // takes its lock once: Windows neither converts a lock from shared to
    // exclusive nor merges two.
    bool tryLock(File::LockKind kind) override {
        OVERLAPPED position = at(File::kLockOffset);
        const DWORD flags =
            LOCKFILE_FAIL_IMMEDIATELY |
            (kind == File::LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : DWORD{0});
        if (LockFileEx(handle_, flags, 0, 1, 0, &position)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
        throw windowsError("lock", path(), error);
    }

    void unlock() noexcept override {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        OVERLAPPED position = at(File::kLockOffset);
        UnlockFileEx(handle_, 0, 1, 0, &position);
    }

    bool isAt(const std::string& other) const override {
        BY_HANDLE_FILE_INFORMATION open{};
        BY_HANDLE_FILE_INFORMATION named{};
        return identityOf(handle_, open) && identityOf(other, named) && sameIdentity(open, named);
    }

    FileIdentity identity() const override {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!identityOf(handle_, info))
            throw windowsError("read the identity of", path(), GetLastError());
        return identityFrom(info);
    }

    void takeAccessOf(const std::string& other) override {
        // A new file takes the permissions its folder passes on, which is
        // where the old file's came from unless someone set its own; those,
        // and its owner, are not copied here.
        static_cast<void>(other);
    }

    FileView map(bool sequential) const override {
        const std::uint64_t length = size();
        if (length == 0) return FileView();
        // The mapping object may close at once: the view keeps it alive.
        // Views of a local file see the writes made through its handles.
        const HANDLE mapping = CreateFileMappingW(handle_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping == nullptr) throw windowsError("read", path(), GetLastError());
        void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        const DWORD error = GetLastError();
        CloseHandle(mapping);
        if (data == nullptr) throw windowsError("read", path(), error);
        // Windows reads ahead on its own from the access pattern;
        // `sequential` has no separate hint here.
        static_cast<void>(sequential);
        return FileView(
            static_cast<const char*>(data), length,
            std::shared_ptr<const void>(data, [](const void* mapped) { UnmapViewOfFile(mapped); }));
    }

    std::size_t copyFrom(const OpenFile&, std::uint64_t, std::size_t, std::uint64_t) override {
        return 0;
    }

private:
    HANDLE handle_;
};

// Renames `from` over `to` even while `to` is open, as POSIX rename does: the
// open handles keep the old file, the name goes to the new one (Windows 10
// 1607 and later, on NTFS; every handle on `to` must share deletion, as the
// file layer's do). Sets the last error and returns false where the system
// cannot (older Windows, other file systems, Wine).
bool renameOverOpenFile(const std::wstring& from, const std::wstring& to) {
    // FILE_RENAME_INFO's Flags for the FileRenameInfoEx class.
    constexpr DWORD kReplaceIfExists = 0x1;
    constexpr DWORD kPosixSemantics = 0x2;
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    const HANDLE handle = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = kReplaceIfExists | kPosixSemantics;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(to.begin(), to.end(), info->FileName);
    // The flush stands in for MoveFileExW's write-through.
    const bool renamed = SetFileInformationByHandle(handle, kFileRenameInfoEx, info,
                                                    static_cast<DWORD>(buffer.size())) &&
                         FlushFileBuffers(handle);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
    return renamed;
}

// Moves the open file `target` to a fresh name beside it, which Windows
// allows as long as its handles share deletion; returns that name, or an
// empty one (with the last error set) when it cannot.
std::wstring moveAside(const std::wstring& target) {
    const std::wstring stem = target + L".replaced-" + std::to_wstring(GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring aside = stem + L"-" + std::to_wstring(attempt);
        if (MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return aside;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return {};
    }
    return {};
}

class WindowsFiles final : public FileSystem {
public:
    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        if (path.empty()) throw FileError("open", path, "No file name was given");
        DWORD access = GENERIC_READ | GENERIC_WRITE;
        DWORD disposition = OPEN_EXISTING;
        switch (mode) {
            case File::Mode::Read:
                access = GENERIC_READ;
                break;
            case File::Mode::ReadWrite:
                disposition = OPEN_ALWAYS;
                break;
            case File::Mode::ReadWriteExisting:
                break;
            case File::Mode::Replace:
                disposition = CREATE_ALWAYS;
                break;
            case File::Mode::ReadOrCreate:
                // Opened as it is first, so that a file on a read-only
                // medium can be read; created only when missing.
                access = GENERIC_READ;
                break;
            case File::Mode::CreateNew:
            case File::Mode::CreatePrivate:
                disposition = CREATE_NEW;
                break;
        }
        const std::wstring wide = widePath("open", path);
        // Shared like a POSIX descriptor: other handles may read, write,
        // rename and remove the file while it is open here.
        // A private file gets an access list of its own, protected from the
        // folder's: its owner and the system only.
        SECURITY_ATTRIBUTES privateAccess{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        if (mode == File::Mode::CreatePrivate &&
            !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:P(A;;FA;;;OW)(A;;FA;;;SY)", SDDL_REVISION_1,
                &privateAccess.lpSecurityDescriptor, nullptr))
            throw windowsError("create", path, GetLastError());
        struct FreeDescriptor {
            void* descriptor;
            ~FreeDescriptor() { LocalFree(descriptor); }
        } const freeDescriptor{privateAccess.lpSecurityDescriptor};
        const auto create = [&](DWORD how) {
            return CreateFileW(wide.c_str(), access,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               mode == File::Mode::CreatePrivate ? &privateAccess : nullptr, how,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        HANDLE handle = create(disposition);
        if (handle == INVALID_HANDLE_VALUE && mode == File::Mode::ReadOrCreate &&
            GetLastError() == ERROR_FILE_NOT_FOUND)
            handle = create(OPEN_ALWAYS);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if ((mode == File::Mode::CreateNew || mode == File::Mode::CreatePrivate) &&
                (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS))
                throw FileError("create", path, File::kExistsReason);
            if (isFolder(wide)) throw systemError("open", path, EISDIR);
            throw windowsError("open", path, error);
        }
        // A device (NUL, CON, a port) or a pipe keeps no records.
        if (GetFileType(handle) != FILE_TYPE_DISK) {
            CloseHandle(handle);
            throw FileError("open", path, "It is a device or a pipe, not an ordinary file");
        }
        return std::make_unique<WindowsFile>(handle, path);
    }

    bool fileExists(const std::string& path) override { return exists(path); }

    bool sameFile(const std::string& a, const std::string& b) override {
        BY_HANDLE_FILE_INFORMATION first{};
        BY_HANDLE_FILE_INFORMATION second{};
        return raffolo::identityOf(a, first) && raffolo::identityOf(b, second) &&
               sameIdentity(first, second);
    }

    std::optional<FileIdentity> identityOf(const std::string& path) override {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!raffolo::identityOf(path, info)) return std::nullopt;
        return identityFrom(info);
    }

    void removeFile(const std::string& path, bool missingOk) override {
        const std::wstring wide = widePath("remove", path);
        if (DeleteFileW(wide.c_str())) return;
        const DWORD error = GetLastError();
        if (missingOk && isMissing(error)) return;
        // A read-only file is removed as on POSIX systems, where the mark
        // protects its content, not its name.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_READONLY) &&
            SetFileAttributesW(wide.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
            if (DeleteFileW(wide.c_str())) return;
            SetFileAttributesW(wide.c_str(), attributes);
        }
        throw windowsError("remove", path, error);
    }

    void discardFile(const std::string& path) noexcept override {
        try {
            DeleteFileW(widePath("remove", path).c_str());
        } catch (...) {
        }
    }

    void checkWritable(const std::string& path) override {
        const std::wstring wide = widePath("write", path);
        if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            if (isMissing(error)) return;
            throw windowsError("write", path, error);
        }
        if (isFolder(wide)) throw FileError("write", path, "It is not an ordinary file");
        const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) throw windowsError("write", path, GetLastError());
        // A device (CON, NUL, a port) would be swapped for a plain file, not written.
        const bool ordinary = GetFileType(handle) == FILE_TYPE_DISK;
        CloseHandle(handle);
        if (!ordinary) throw FileError("write", path, "It is not an ordinary file");
    }

    // Making a link takes a privilege here, which is trusted as given.
    LinkOwner linkOwner(const std::string& path) override {
        const DWORD attributes = GetFileAttributesW(widePath("follow the link", path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                   ? LinkOwner::User
                   : LinkOwner::NotALink;
    }

    std::string followLinks(const std::string& path) override {
        const std::wstring wide = widePath("follow the link", path);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return path;
        // A symbolic link or junction: the final path of what it leads to.
        const HANDLE handle =
            CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return path;  // leads nowhere (yet)
        std::wstring target(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(
            handle, target.data(), static_cast<DWORD>(target.size()), VOLUME_NAME_DOS);
        if (length >= target.size()) {
            target.resize(length + 1);
            length = GetFinalPathNameByHandleW(handle, target.data(),
                                               static_cast<DWORD>(target.size()), VOLUME_NAME_DOS);
        }
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (length == 0 || length >= target.size())
            throw windowsError("follow the link", path, error);
        target.resize(length);
        // "\\?\C:\..." and "\\?\UNC\server\..." back to their usual forms.
        if (target.rfind(L"\\\\?\\UNC\\", 0) == 0)
            target = L"\\" + target.substr(7);
        else if (target.rfind(L"\\\\?\\", 0) == 0)
            target = target.substr(4);
        return utf8(target);
    }

    void renameFile(const std::string& from, const std::string& to) override {
        const std::wstring source = widePath("rename", from);
        const std::wstring target = widePath("rename", to);
        // A folder is never replaced by a file (rename refuses it elsewhere).
        if (isFolder(target)) throw systemError("rename", from, EISDIR);
        // Write-through: the call returns once the new name is on the disk,
        // which is what syncFolder() does after a rename on POSIX systems.
        constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        if (MoveFileExW(source.c_str(), target.c_str(), kReplace)) return;
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            throw windowsError("rename", from, error);
        // MoveFileExW cannot replace a file that is open (the database being
        // rewritten, or held by its lock). Where Windows can, rename the
        // POSIX way, in one step.
        if (renameOverOpenFile(source, target)) return;
        // Elsewhere in two: the open target moves aside, the new file takes
        // its name, and the old one goes once its last handle closes. Between
        // the two steps the name is missing for a moment; the old content is
        // then in the file beside it, ending ".replaced-...".
        const std::wstring aside = moveAside(target);
        if (aside.empty()) throw windowsError("rename", from, error);
        if (!MoveFileExW(source.c_str(), target.c_str(), kReplace)) {
            const DWORD failure = GetLastError();
            MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            throw windowsError("rename", from, failure);
        }
        DeleteFileW(aside.c_str());
    }

    void syncFolder(const std::string& folder) override {
        // Windows cannot flush a folder's entries through a handle;
        // renameFile's write-through has made them durable. What remains is
        // the check that the folder is there, as opening it does elsewhere.
        const std::wstring wide = widePath("open", folder);
        if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES)
            throw windowsError("open", folder, GetLastError());
    }

    std::string workingDirectory() override {
        const DWORD length = GetCurrentDirectoryW(0, nullptr);
        std::wstring wide(length, L'\0');
        const DWORD written = length ? GetCurrentDirectoryW(length, wide.data()) : 0;
        if (written == 0 || written >= length)
            throw windowsError("find the working folder", ".", GetLastError());
        wide.resize(written);
        return utf8(wide);
    }

    std::string absolutePath(const std::string& path) override {
        const std::wstring wide = widePath("find the full path of", path);
        const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        std::wstring full(length, L'\0');
        const DWORD written =
            length ? GetFullPathNameW(wide.c_str(), length, full.data(), nullptr) : 0;
        if (written == 0 || written >= length) return path;
        full.resize(written);
        return utf8(full);
    }
};

}  // namespace

unsigned long currentProcessId() {
    return static_cast<unsigned long>(GetCurrentProcessId());
}

FileSystem& systemFiles() {
    static WindowsFiles files;
    return files;
}

void printToStartingConsole() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::FILE* reopened = std::freopen("CONOUT$", "w", stdout);
    reopened = std::freopen("CONOUT$", "w", stderr);
    static_cast<void>(reopened);
}

}  // namespace raffolo
