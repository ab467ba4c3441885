/*
 * Keeps files as a map from path strings to shared Nodes, all under the one mutex of MemoryFiles.
 * A MemoryFile handle shares its Node with the map, so removing or renaming a path changes only
 * the map entry while open handles go on reading and writing the same bytes. The byte vector is
 * shared again with each FileView from map(); resize() copies the vector before a length change
 * whenever it is shared, so a view keeps the bytes it was given. Locks are recorded per handle in
 * the Node and are dropped on unlock, close or destruction. Folders have no entries: isFolder
 * infers them from the paths of files inside.
 */
#include "testing/memoryfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/fileerror.h"
#include "files/fileview.h"

namespace raffolo {

using Bytes = std::vector<char>;

// The map and each open handle hold the node through a shared_ptr, so the node lives on after its
// map entry is removed or replaced.
struct MemoryFiles::Node {
    // Shared with the views of the file: a change of length while a view is
    // out moves the bytes to a new vector and leaves the view the old one.
    std::shared_ptr<Bytes> bytes = std::make_shared<Bytes>();
    // Keyed by the handle's address, so a handle holds at most one lock and taking another
    // replaces its kind.
    std::map<const OpenFile*, File::LockKind> locks;
    // The file's number, never given to another file of the same MemoryFiles.
    std::uint64_t index = 0;
};

using Node = MemoryFiles::Node;

class MemoryFile final : public OpenFile {
public:
    MemoryFile(MemoryFiles& files, std::shared_ptr<Node> node, std::string path, bool writable)
        : OpenFile(std::move(path)), files_(files), node_(std::move(node)), writable_(writable) {}
    // Releasing here drops the handle's lock even when close() was never called.
    ~MemoryFile() override { release(); }

    std::uint64_t size() const override {
        const std::lock_guard guard(files_.mutex_);
        return node().bytes->size();
    }

    std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        const std::lock_guard guard(files_.mutex_);
        const Bytes& bytes = *node().bytes;
        if (offset >= bytes.size()) return 0;
        // Example: with a 10-byte file, offset 7 and size 8 give 3 bytes; an offset at or past the
        // end gives 0.
        const std::size_t got = std::min<std::uint64_t>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, got);
        return got;
    }

    void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        const std::lock_guard guard(files_.mutex_);
        // Checked before the size, so even an empty write on a read-only handle fails.
        if (!writable_) throw systemError("write", path(), EBADF);
        if (size == 0) return;
        Node& file = node();
        // A use count of 1 means no view shares the vector, so it can grow in place. With a view
        // out, the write goes through resize(), which copies first. Example: 4 bytes written at
        // offset 10 of a 10-byte file make it 14 bytes.
        if (offset == file.bytes->size() && file.bytes.use_count() == 1) {
            // An append: no zeros written first only to be written over.
            file.bytes->insert(file.bytes->end(), data, data + size);
            return;
        }
        // A write past the end fills the gap with zeros: 2 bytes at offset 20 of a 10-byte file
        // give 22 bytes, with bytes 10 to 19 zero.
        if (offset + size > file.bytes->size()) resize(file, offset + size);
        std::memcpy(file.bytes->data() + offset, data, size);
    }

    void cutBack(std::uint64_t size) override {
        const std::lock_guard guard(files_.mutex_);
        // A size larger than the file lengthens it with zeros.
        if (!writable_) throw systemError("truncate", path(), EINVAL);
        resize(node(), size);
    }

    // There is nothing to flush; this only fails on a closed handle.
    void sync() override { node(); }

    void close() override { release(); }

    bool tryLock(File::LockKind kind) override {
        const std::lock_guard guard(files_.mutex_);
        Node& file = node();
        // A shared lock may be taken through a read-only handle, an exclusive one only through a
        // writable one.
        if (kind == File::LockKind::Exclusive && !writable_)
            throw systemError("lock", path(), EBADF);
        // The handle's own entry is skipped so it can change its lock's kind. Example: while A
        // holds a shared lock, B gets a shared lock but not an exclusive one.
        for (const auto& [holder, held] : file.locks) {
            if (holder == this) continue;
            if (kind == File::LockKind::Exclusive || held == File::LockKind::Exclusive)
                return false;
        }
        file.locks[this] = kind;
        return true;
    }

    void unlock() noexcept override {
        const std::lock_guard guard(files_.mutex_);
        // On a closed handle there is no node and nothing to drop.
        if (node_) node_->locks.erase(this);
    }

    bool isAt(const std::string& other) const override {
        const std::lock_guard guard(files_.mutex_);
        const auto found = files_.files_.find(other);
        // True only while the path maps to this handle's node: false after the file is renamed
        // away or removed, or after close.
        return node_ && found != files_.files_.end() && found->second == node_;
    }

    FileIdentity identity() const override {
        const std::lock_guard guard(files_.mutex_);
        // The first field is always 0; the index is unique within this MemoryFiles, so it tells
        // files apart.
        return {0, node().index};
    }

    // Files in memory have no permissions; this only fails on a closed handle.
    void takeAccessOf(const std::string&) override { node(); }

    FileView map(bool) const override {
        const std::lock_guard guard(files_.mutex_);
        const std::shared_ptr<Bytes>& bytes = node().bytes;
        // A non-empty view holds the shared vector, so a later length change copies the bytes
        // instead of moving them under the view.
        if (bytes->empty()) return FileView();
        return FileView(bytes->data(), bytes->size(), bytes);
    }

    std::size_t copyFrom(const OpenFile& from, std::uint64_t fromOffset, std::size_t size,
                         std::uint64_t toOffset) override {
#ifdef _WIN32
        // Through a buffer, as the platform's file system copies: a seam over
        // either sees the same operations.
        static_cast<void>(from);
        static_cast<void>(fromOffset);
        static_cast<void>(size);
        static_cast<void>(toOffset);
        // Returning 0 copies nothing.
        return 0;
#else
        const auto* source = dynamic_cast<const MemoryFile*>(&from);
        // Only a handle of this same MemoryFiles is copied from directly; for any other the result
        // is 0, with nothing done.
        if (source == nullptr || &source->files_ != &files_) return 0;
        const std::lock_guard guard(files_.mutex_);
        if (!writable_) throw systemError("write", path(), EBADF);
        const Bytes& in = *source->node().bytes;
        // Example: with a 100-byte source, offset 90 and size 50 copy 10 bytes; an offset of 100
        // or more throws.
        if (fromOffset >= in.size())
            throw FileError("read", from.path(), "The file ended before the copy did");
        const std::size_t done = std::min<std::uint64_t>(size, in.size() - fromOffset);
        // Read before a resize: `in` may be this very file.
        const Bytes block(in.begin() + static_cast<std::ptrdiff_t>(fromOffset),
                          in.begin() + static_cast<std::ptrdiff_t>(fromOffset + done));
        Node& file = node();
        // Copying past the end of this file fills any gap with zeros first.
        if (toOffset + done > file.bytes->size()) resize(file, toOffset + done);
        std::copy(block.begin(), block.end(),
                  file.bytes->begin() + static_cast<std::ptrdiff_t>(toOffset));
        return done;
#endif
    }

private:
    // The node of an open file; a closed one is an error, as a closed
    // descriptor is.
    Node& node() const {
        // Every handle method reaches the node through here, so any use after close fails with
        // EBADF.
        if (!node_) throw systemError("use", path(), EBADF);
        return *node_;
    }

    static void resize(Node& file, std::uint64_t size) {
        // When a view shares the vector, the node gets its own copy first, and the view keeps the
        // old bytes and length.
        if (file.bytes.use_count() > 1) {
            auto moved = std::make_shared<Bytes>(*file.bytes);
            file.bytes = std::move(moved);
        }
        file.bytes->resize(size, '\0');
    }

    // A second call, such as the destructor after close(), finds node_ empty and only resets it
    // again.
    void release() noexcept {
        const std::lock_guard guard(files_.mutex_);
        if (node_) node_->locks.erase(this);
        node_.reset();
    }

    MemoryFiles& files_;
    std::shared_ptr<Node> node_;
    bool writable_;
};

MemoryFiles::MemoryFiles(std::string workingFolder) : workingFolder_(std::move(workingFolder)) {}
MemoryFiles::~MemoryFiles() = default;

void MemoryFiles::put(const std::string& path, const std::string& bytes) {
    auto node = std::make_shared<Node>();
    // The bytes are filled before the lock is taken, so the lock is held only for the map change.
    node->bytes->assign(bytes.begin(), bytes.end());
    const std::lock_guard guard(mutex_);
    // Indexes start at 1 and only grow. A put over an existing path makes a new node with a new
    // identity, and open handles keep the old one.
    node->index = ++lastIndex_;
    files_[path] = std::move(node);
}

std::optional<std::string> MemoryFiles::contents(const std::string& path) const {
    const std::lock_guard guard(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    const Bytes& bytes = *found->second->bytes;
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> MemoryFiles::paths() const {
    const std::lock_guard guard(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
}

bool MemoryFiles::isFolder(const std::string& path) const {
    // A folder is there when a file lies inside it. Such a file's path sorts
    // among those that begin with this one, which follow it at once: when
    // the next does not, no file does (the usual case, with nothing to make).
    const auto after = files_.upper_bound(path);
    // isFolder takes no lock; its callers hold mutex_. Example: with only "ab" stored, "a" passes
    // this first test because "ab" begins with it, and fails the next, since "ab" does not begin
    // with "a" plus a separator.
    if (after == files_.end() || after->first.compare(0, path.size(), path) != 0) return false;
    const std::string inside = joinPath(path, "");
    const auto next = files_.lower_bound(inside);
    // A path that joinPath leaves unchanged is never a folder.
    return inside != path && next != files_.end() && next->first.rfind(inside, 0) == 0;
}

std::unique_ptr<OpenFile> MemoryFiles::openFile(const std::string& path, File::Mode mode) {
    // An empty path is refused before the lock is taken or the map searched.
    if (path.empty()) throw FileError("open", path, "No file name was given");
    const std::lock_guard guard(mutex_);
    if (isFolder(path)) throw systemError("open", path, EISDIR);
    auto found = files_.find(path);
    const bool exists = found != files_.end();
    // The modes not listed, Read among them, need the file to exist already.
    const bool creates = mode == File::Mode::ReadWrite || mode == File::Mode::Replace ||
                         mode == File::Mode::ReadOrCreate || mode == File::Mode::CreateNew ||
                         mode == File::Mode::CreatePrivate;
    if (exists && (mode == File::Mode::CreateNew || mode == File::Mode::CreatePrivate))
        throw FileError("create", path, File::kExistsReason);
    if (!exists && !creates) throw systemError("open", path, ENOENT);
    if (!exists) {
        found = files_.emplace(path, std::make_shared<Node>()).first;
        found->second->index = ++lastIndex_;
    }
    Node& node = *found->second;
    // With a view out, Replace gives the node a fresh vector, so the view keeps the old contents.
    if (mode == File::Mode::Replace && !node.bytes->empty()) {
        if (node.bytes.use_count() > 1)
            node.bytes = std::make_shared<Bytes>();
        else
            node.bytes->clear();
    }
    // ReadOrCreate may create the file but gives a read-only handle.
    const bool writable = mode != File::Mode::Read && mode != File::Mode::ReadOrCreate;
    return std::make_unique<MemoryFile>(*this, found->second, path, writable);
}

bool MemoryFiles::fileExists(const std::string& path) {
    const std::lock_guard guard(mutex_);
    // A folder counts as existing too.
    return files_.count(path) != 0 || isFolder(path);
}

bool MemoryFiles::sameFile(const std::string& a, const std::string& b) {
    const std::lock_guard guard(mutex_);
    const auto first = files_.find(a);
    const auto second = files_.find(b);
    // Compares the node pointers; when either path is missing, the result is false.
    return first != files_.end() && second != files_.end() && first->second == second->second;
}

std::optional<FileIdentity> MemoryFiles::identityOf(const std::string& path) {
    const std::lock_guard guard(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return FileIdentity{0, found->second->index};
}

void MemoryFiles::removeFile(const std::string& path, bool missingOk) {
    const std::lock_guard guard(mutex_);
    // Only the map entry goes, so open handles keep the node and its bytes. A missing path is an
    // error unless missingOk: EISDIR when the path is a folder, otherwise ENOENT.
    if (files_.erase(path) != 0 || missingOk) return;
    throw systemError("remove", path, isFolder(path) ? EISDIR : ENOENT);
}

void MemoryFiles::discardFile(const std::string& path) noexcept {
    const std::lock_guard guard(mutex_);
    files_.erase(path);
}

void MemoryFiles::checkWritable(const std::string& path) {
    const std::lock_guard guard(mutex_);
    // Only a folder is refused; a missing path passes.
    if (isFolder(path)) throw systemError("write", path, EISDIR);
}

// Files in memory have no links.
FileSystem::LinkOwner MemoryFiles::linkOwner(const std::string&) {
    return LinkOwner::NotALink;
}

std::string MemoryFiles::followLinks(const std::string& path) {
    return path;
}

void MemoryFiles::renameFile(const std::string& from, const std::string& to) {
    const std::lock_guard guard(mutex_);
    const auto found = files_.find(from);
    if (found == files_.end()) throw systemError("rename", from, ENOENT);
    // An existing file at `to` is replaced; a folder there is refused. Renaming a path to itself
    // passes these checks and changes nothing.
    if (isFolder(to)) throw systemError("rename", from, EISDIR);
    if (from == to) return;
    std::shared_ptr<Node> node = found->second;
    files_.erase(found);
    files_[to] = std::move(node);
}

void MemoryFiles::syncFolder(const std::string&) {}

std::string MemoryFiles::workingDirectory() {
    return workingFolder_;
}

std::string MemoryFiles::absolutePath(const std::string& path) {
    // A relative path is joined to the working folder without being normalised.
    return isAbsolutePath(path) ? path : joinPath(workingFolder_, path);
}

}  // namespace raffolo
