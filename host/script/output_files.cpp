#include "host/script/output_files.h"

#include "host/quoting.h"
#include "host/tone.h"

#include <png.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace host {

namespace {

// What went wrong with writing `path`. Running out of memory is no error of the file: it ends
// the process as anywhere else (see host.cpp), after the caller has removed what it wrote.
std::string write_error(const std::string& path, int error) {
    if (error == ENOMEM)
        throw std::bad_alloc();
    return "cannot write " + quoted(path) + ": " + std::strerror(error);
}

// A file being written. Unless committed, what was written is removed again, and a file that
// already had the name is left alone.
class OutputFile {
public:
    OutputFile() {
        // Past the file size limit (ulimit -f) a write then fails with EFBIG and is reported,
        // instead of the signal ending the process with the temporary file left behind.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &saved_xfsz_);
    }
    ~OutputFile() {
        if (file_)
            std::fclose(file_);
        if (!temp_.empty())
            ::unlink(temp_.c_str());
        sigaction(SIGXFSZ, &saved_xfsz_, nullptr);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the file to be written at `path`; "" or what went wrong.
    std::string open(const std::string& path) {
        path_ = target_ = path;
        struct stat st {};
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {
            if (S_ISDIR(st.st_mode))
                return write_error(path, EISDIR);
            // A device or a pipe: there is nothing to keep and renaming onto it would replace it.
            file_ = std::fopen(path.c_str(), "wb");
            return file_ ? "" : write_error(path, errno);
        }
        if (exists && ::access(path.c_str(), W_OK) != 0)
            return write_error(path, errno); // a file the user may not write stays so
        // A symbolic link is followed, as writing the file in place would: the file it names is
        // replaced, the link stays.
        struct stat link {};
        if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                             std::free);
            if (!real)
                return write_error(path, errno);
            target_ = real.get();
        }
        return make_temp(exists ? &st : nullptr);
    }

    // Opens a temporary file beside `path` for a file that is to get a name no file has yet
    // (see commit_new); "" or what went wrong.
    std::string open_new(const std::string& path) {
        path_ = target_ = path;
        return make_temp(nullptr);
    }

    std::FILE* get() const { return file_; }

    // Writes `bytes`; false once a write has failed.
    bool write(std::span<const unsigned char> bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            error_ = errno ? errno : EIO;
            return false;
        }
        return true;
    }

    // Flushes and closes the file and renames it into place: "" or what went wrong (a full
    // disk shows up here at the latest).
    std::string commit() {
        int error = close_file();
        if (!error && !temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
            error = errno;
        return finish(error);
    }

    // Flushes and closes the file and gives it the first of name(1), name(2), ... that no file
    // has, in one step that fails where a file already is: no file is ever replaced, and two
    // writers never take one name. "" with that name in `taken`, or what went wrong.
    std::string commit_new(const std::function<std::string(int)>& name, std::string& taken) {
        int error = close_file();
        for (int n = 1; !error; ++n) {
            if (n > kMaxNewNames) {
                error = EEXIST;
                break;
            }
            std::string candidate = name(n);
            if (claim(candidate)) {
                temp_.clear(); // it is the file now
                taken = candidate;
                return "";
            }
            if (errno != EEXIST)
                error = errno;
            path_ = candidate;
        }
        return finish(error);
    }

private:
    // The most names commit_new tries.
    static constexpr int kMaxNewNames = 10000;

    // Flushes and closes the file: 0 or the error of the first write that failed.
    int close_file() {
        int error = error_;
        errno = 0;
        if (std::fflush(file_) != 0 || std::ferror(file_))
            error = error ? error : errno ? errno : EIO;
        if (std::fclose(std::exchange(file_, nullptr)) != 0 && !error)
            error = errno;
        return error;
    }

    // Removes the temporary file after `error`; "" or what went wrong.
    std::string finish(int error) {
        if (!temp_.empty() && error)
            ::unlink(temp_.c_str());
        temp_.clear(); // removed, or it is the file now
        return error ? write_error(path_, error) : "";
    }

    // Gives the temporary file the name `path` unless a file has it; false with errno set
    // otherwise. Where the file system cannot rename without replacing, a hard link does the same.
    bool claim(const std::string& path) {
        if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        if (::link(temp_.c_str(), path.c_str()) != 0)
            return false;
        ::unlink(temp_.c_str());
        return true;
    }

    // Creates the temporary file beside target_, with the permissions of `existing` when it
    // replaces a file.
    std::string make_temp(const struct stat* existing) {
        std::size_t slash = target_.rfind('/');
        std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
        // The name is cut so that the temporary name is never too long where the real one is not.
        std::string base = target_.substr(dir.size(), 100);
        static std::atomic<unsigned> serial = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string temp = dir + "." + base + "." + std::to_string(::getpid()) + "-" +
                               std::to_string(serial++) + ".tmp";
            int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return write_error(path_, errno);
            if (existing)
                ::fchmod(fd, existing->st_mode & 07777); // the file keeps its permissions
            file_ = ::fdopen(fd, "wb");
            if (!file_) {
                int error = errno;
                ::close(fd);
                ::unlink(temp.c_str());
                return write_error(path_, error);
            }
            temp_ = temp;
            return "";
        }
        return write_error(path_, EEXIST);
    }

    std::string path_, target_, temp_; // the name given, the file it names, the file written
    std::FILE* file_ = nullptr;
    int error_ = 0;
    struct sigaction saved_xfsz_ {};
};

// Writes the shot rect of `frame` as a PNG to the file `open` opens, and puts it in place with
// `commit`; "" or what went wrong.
std::string write_png_with(const std::string& path, const Frame& frame,
                           const std::function<std::string(OutputFile&)>& open,
                           const std::function<std::string(OutputFile&)>& commit) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != std::size_t(frame.width) * std::size_t(frame.height))
        return "the screen is not a valid frame (" + std::to_string(frame.width) + " x " +
               std::to_string(frame.height) + ", " + std::to_string(frame.pixels.size()) +
               " pixels)";
    Rect r = shot_rect(frame);
    if (r.width == 0 || r.height == 0)
        return "the client area lies outside the frame";

    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(r.width) * std::size_t(r.height) * 3);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            std::uint32_t p =
                frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
            rgb.push_back(static_cast<unsigned char>(p >> 16));
            rgb.push_back(static_cast<unsigned char>(p >> 8));
            rgb.push_back(static_cast<unsigned char>(p));
        }

    // What the writing needs is allocated before the file is opened: running out of memory
    // ends the process without unwinding (see host.cpp), which must leave no file behind.
    bool out_of_memory = false;
    {
        OutputFile file;
        if (std::string error = open(file); !error.empty())
            return error;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(r.width);
        image.height = png_uint_32(r.height);
        image.format = PNG_FORMAT_RGB;
        errno = 0;
        if (png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr))
            return commit(file);
        // A failed write of the file shows as its errno, libpng's own failure as its message.
        std::string why = errno ? std::strerror(errno) : image.message;
        out_of_memory = errno == ENOMEM;
        png_image_free(&image);
        if (!out_of_memory)
            return "cannot write " + quoted(path) + ": " + why;
    }
    throw std::bad_alloc(); // libpng's memory ran out: the file is removed again
}

} // namespace

std::string write_png(const std::string& path, const Frame& frame) {
    return write_png_with(
        path, frame, [&](OutputFile& file) { return file.open(path); },
        [](OutputFile& file) { return file.commit(); });
}

std::string write_new_png(const std::function<std::string(int)>& name, const Frame& frame,
                          std::string& taken) {
    const std::string first = name(1);
    return write_png_with(
        first, frame, [&](OutputFile& file) { return file.open_new(first); },
        [&](OutputFile& file) { return file.commit_new(name, taken); });
}

std::string write_wav(const std::string& path, std::int64_t count, const SampleSource& source) {
    if (count < 0 || count > kMaxWavSamples)
        return "cannot write " + quoted(path) + ": the recording is too long for a WAV file";
    OutputFile file;
    if (std::string error = file.open(path); !error.empty())
        return error;
    make_wav(count, source,
             [&](std::span<const unsigned char> bytes) { return file.write(bytes); });
    return file.commit();
}

} // namespace host
