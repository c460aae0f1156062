#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zip/LxZipArchiveFile.h"
#include "zip/LxZipCompression.h"
#include "zip/LxZipError.h"

// Zip archives of files: unpacking one into a folder and packing files into a new one, over
// minizip. Both operations run wholly on the calling thread, call their callbacks on it, keep
// no state between calls and may run at the same time for different archives.
//
// An archive is untrusted input. unzipFile() writes only below its destination: an archive with
// an entry whose name is absolute, holds a ".." part or an embedded NUL, names no file, or is
// deeper or longer than any package needs (kMaximumEntryPathParts, kMaximumEntryPathLength), is
// refused before anything is written, symbolic-link entries are skipped, and each file appears
// under its name only once it is complete and its size and CRC have been checked. The destination
// is opened once and every folder and file is made below that open folder one name at a time, never
// through a symbolic link: an entry whose folder is a link in the destination, there before or
// planted while unpacking, is refused. An archive that declares more than kMaximumUnpackedSize
// bytes or more than kMaximumEntryCount entries, or more bytes than the destination's disk has
// free, or whose entries overlap (share bytes of the file), is refused before anything is written.
// Encrypted archives are neither read nor written: this minizip cannot decrypt, and what it
// encrypts no reader can open.
//
// A path holding a NUL byte names no file (platform::holdsNulByte): every operation refuses it
// with its own failure before anything is asked of the system.
//
// Example:
//   LxZip::zipFiles({work / "project.moc", work / "7.jpg"}, package);
//   LxZip::unzipFile(package, unzipFolder);
class LxZip {
public:
    using ProgressHandler = std::function<void(double fraction)>;
    using FileOutputHandler = std::function<void(const std::filesystem::path& unzippedFile)>;
    // An entry as its archive declares it: its path as unpacked, the bytes it is stored in and
    // the bytes it says it unpacks to.
    struct EntryDeclaration {
        const std::string& name;
        std::uint64_t storedSize;
        std::uint64_t size;
    };
    // The most bytes the entry may hold; none for no bound of its own. Asked once for each
    // entry, in the archive's order, before anything is written, so it may keep a budget that
    // the entries share.
    using EntrySizeLimit =
        std::function<std::optional<std::uint64_t>(const EntryDeclaration& entry)>;
    // Where to keep the bytes of the file entry of this path (as unpacked) instead of writing
    // them: a string of the caller's, or nullptr to write the file. A large entry the caller
    // reads anyway is then neither written only to be read back, nor written before the caller
    // can go on: it writes the bytes itself, where and when it needs them.
    using EntryKeeping = std::function<std::string*(const std::string& name)>;
    // Condenses the bytes of a kept entry as they arrive: given the entry's next bytes, in order,
    // moves those to keep to the front and answers how many.
    using KeptBytesCondenser = std::function<std::size_t(std::span<char> bytes)>;
    // The condenser for the kept entry of this path (as unpacked), fresh for each entry; none
    // keeps its bytes as they are.
    using KeptEntryCondensing = std::function<KeptBytesCondenser(const std::string& name)>;

    // How unzipFile() unpacks, each part optional.
    //
    // Example:
    //   LxZip::unzipFile(package, folder, {.overwrite = false, .entrySizeLimit = bounds});
    struct UnzipOptions {
        // Whether an existing file is replaced; left as it was otherwise.
        bool overwrite = true;
        std::optional<std::string> password = std::nullopt;
        // Receives the fraction of the archive's bytes done after each entry and 1.0 at the end.
        ProgressHandler progress = {};
        // Receives the path of each entry written, folders included.
        FileOutputHandler fileOutput = {};
        // Bounds entries by their declarations: one declaring more is refused before anything
        // is written, one inflating to more fails as soon as it does.
        EntrySizeLimit entrySizeLimit = {};
        // Asked for each file entry about to be written; the string it names is emptied and,
        // once the entry is whole and checked, holds its bytes, and no file is written for it
        // (an entry kept twice: the second).
        EntryKeeping keeping = {};
        // Asked for each kept entry that is streamed, before its bytes: they are kept as its
        // condenser leaves them, so the copy costs what is kept. One inflated whole is kept as
        // it is: its declared size, reserved at once, is bounded by its stored bytes already
        // (kMostWholeInflation). The bound of entrySizeLimit, the size and the CRC hold the
        // entry's bytes as they are in the archive.
        KeptEntryCondensing condensing = {};
    };

    // A package is one JSON document and its JPEG images; even a project of 100,000 tasks with
    // a photo for every member stays well below these, while a zip bomb does not.
    static constexpr std::uint64_t kMaximumUnpackedSize = std::uint64_t{2} << 30;  // 2 GiB
    static constexpr std::uint64_t kMaximumEntryCount = 100'000;
    // A package holds a document and photos a folder or two deep. An entry with more parts
    // than this (folders and file), or a path as unpacked longer than the system takes whole,
    // is a crafted tree that could only cost descriptors and memory to make and to remove.
    static constexpr std::size_t kMaximumEntryPathParts = 64;
    static constexpr std::size_t kMaximumEntryPathLength = PATH_MAX;
    // A kept deflated entry is inflated whole, into a reservation of its declared size, only
    // when it declares no more than this many times the bytes it is stored in: more than
    // documents and images give, far less than deflate can make of a byte (some 1032 times).
    static constexpr std::uint64_t kMostWholeInflation = 64;

    // --- Unpacking (LxZipReading.cpp) ---

    // Unpacks every entry of the archive at `zipFilePath` into `destination`, which is created
    // when missing. Folders in entry names become sub-folders; a file gets the permissions
    // stored with it when they allow its owner to read it (mode 0400 or more), else the usual
    // ones. Files unpacked before a failure stay; the destination is the caller's.
    //
    // Every callback gets an entry by its path as unpacked: "\\" read as "/", "." and empty
    // parts dropped ("./docs//a.txt" gives "docs/a.txt"), ill-formed UTF-8 as U+FFFD.
    //
    // What a kept entry reserves is bounded by the bytes it is stored in or grows with the
    // bytes kept, never past its declared size: a deflated entry declaring at most
    // kMostWholeInflation times its stored bytes is inflated whole into its declared size, any
    // other grows its copy as its bytes are kept (UnzipOptions::condensing), so an entry that
    // declares gigabytes and holds a few bytes, or keeps a few of them, costs a first step and
    // no more.
    //
    // Throws LxZipError::fileNotFound() when nothing is at `zipFilePath` (nothing is created; a
    // path holding a NUL byte is one), platform::FileSystemError when its size cannot be read,
    // and LxZipError::unzipFail() for anything else: not an archive, an empty or damaged one, a
    // refused entry, a failed write, a destination holding a NUL byte.
    static void unzipFile(const std::filesystem::path& zipFilePath,
                          const std::filesystem::path& destination, const UnzipOptions& options);
    static void unzipFile(const std::filesystem::path& zipFilePath,
                          const std::filesystem::path& destination) {
        unzipFile(zipFilePath, destination, UnzipOptions{});
    }

    // --- Reading archives back (LxZipReadBack.cpp) ---

    // One entry as read back from an archive.
    struct EntrySummary {
        std::string name;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;

        bool operator==(const EntrySummary&) const = default;
    };

    // Reads every entry of the archive at `zipFilePath` whole and answers them in order, each
    // with its stored name, its size and the CRC-32 of its bytes, once the bytes have matched
    // the size and CRC the archive records for them. How a written archive is checked before it
    // counts as saved. Sizes and places of 4 GiB and more are read whole, from the zip64
    // extended information, so an archive holding a file that large reads back as packed, and
    // so are counts, from the zip64 end record where there is one.
    // Throws LxZipError::unzipFail() when the archive cannot be read whole, holds no entry
    // (minizip opens none such), its central directory does not hold exactly the entries its
    // end records declare, or any entry does not match.
    static std::vector<EntrySummary> verifiedEntries(const std::filesystem::path& zipFilePath);

    // Copies the archive at `from` to `to` as platform::copyFileAtomically() does, and reads
    // the copy back whole (verifiedEntries()) before it replaces anything at `to`: how an
    // archive written with ReadBack::byReceiver is handed on. This one read covers the archive
    // as written and everything since, the copy included. A failure leaves `to` as it was and
    // no part file. Throws platform::FileSystemError when the copy cannot be made, and
    // LxZipError::unzipFail() when it does not read back whole.
    static void copyArchive(const std::filesystem::path& from, const std::filesystem::path& to);

    // Who reads an archive written by zipFiles() back. `beforeRename`: zipFiles() itself, before
    // the archive replaces anything. `byReceiver`: the one who hands the archive on, with
    // copyArchive(); for an archive written to a private temporary place that only ever leaves
    // it as such a copy, where a second read would cost a whole pass over every byte and check
    // nothing more.
    enum class ReadBack { beforeRename, byReceiver };

    // How zipFiles() packs, each part optional.
    //
    // Example:
    //   LxZip::zipFiles(paths, package, {.readBack = LxZip::ReadBack::byReceiver});
    struct ZipOptions {
        // Refused: the archive would need encrypting, which is never written.
        std::optional<std::string> password = std::nullopt;
        LxZipCompression compression = LxZipCompression::DefaultCompression;
        // Receives the fraction of the bytes done after each file and 1.0 at the end.
        ProgressHandler progress = {};
        // Who reads the written archive back.
        ReadBack readBack = ReadBack::beforeRename;
    };

    // Packs the files of `paths`, deflated with their modification times, into a new archive at
    // `zipFilePath`. A file is stored under its own name at the top level, so plain files give
    // a flat archive; a folder gives every file below it under "<folder name>/<relative path>"
    // (folders themselves get no entry). The archive is written beside `zipFilePath` and only
    // renamed into place once complete and (unless `options.readBack` leaves it to the receiver)
    // read back whole, every entry's name, size and CRC matching what was packed: a failure leaves
    // any earlier file there as it was.
    //
    // Large files are read and deflated a few chunks at a time on several threads; the same
    // files give the same archive bytes every time. An archive of 65,535 entries or more, or
    // past 4 GiB, ends with the zip64 end records the format asks for.
    //
    // Throws LxZipError::zipFail() when a listed item is missing, is not a regular file, cannot
    // be read or grows while it is read, when any item found below a listed folder cannot be
    // read (a folder that cannot be listed included: the warning logged names it, and no
    // archive is written), when a password is given, when a listed path or `zipFilePath` holds
    // a NUL byte (before any is looked at), or when the archive cannot be written.
    static void zipFiles(const std::vector<std::filesystem::path>& paths,
                         const std::filesystem::path& zipFilePath, const ZipOptions& options);
    static void zipFiles(const std::vector<std::filesystem::path>& paths,
                         const std::filesystem::path& zipFilePath) {
        zipFiles(paths, zipFilePath, ZipOptions{});
    }

    // --- Accepted extensions and quick operations (LxZipQuick.cpp) ---

    // The archive extensions accepted: "zip", "cbz" and those added at run time, compared
    // exactly (case counts) and without the dot. One set for the process; any thread may call.
    static void addCustomFileExtension(const std::string& fileExtension);
    static void removeCustomFileExtension(const std::string& fileExtension);
    static bool isValidFileExtension(const std::string& fileExtension);

    // Unpacks the archive, replacing existing files, into the folder of the user's Documents
    // folder named after it: its file name with every "." + extension taken out ("a.zip.b.zip"
    // -> "a.b"; with no extension every "." goes), and answers that folder. A name that would
    // not be one new folder inside Documents ("", ".", "..", as "..zip" and "...zip" give) is
    // refused before anything is written, and so is a name taken by anything but a real folder
    // (a symbolic link there would have the files written where it points, outside Documents):
    // the folder is opened once without following a link, so a link planted there while the
    // archive is unpacked changes nothing either. Every failure, a missing archive included,
    // throws LxZipError::unzipFail().
    static std::filesystem::path quickUnzipFile(const std::filesystem::path& zipFilePath,
                                                const ProgressHandler& progress = {});

    // Packs the files as zipFiles() does into "<fileName>.zip" in the user's Documents folder
    // (made when missing), replacing an archive of that name once the new one is complete, and
    // answers its path. Throws what zipFiles() throws; a `fileName` holding a NUL byte is
    // zipFail() before anything is made.
    static std::filesystem::path quickZipFiles(const std::vector<std::filesystem::path>& paths,
                                               const std::string& fileName,
                                               const ProgressHandler& progress = {});

    // --- Archives of entries held in memory (LxZipData.cpp) ---

    // Packs the entries, deflated at `compression`, in order into a new archive at
    // `zipFilePath`. An entry without bytes is left out (no entry at all, unlike an empty file
    // given to zipFiles()). As with zipFiles(), the archive is renamed into place only once
    // complete, so a failure leaves an earlier file there as it was, and ends with zip64 end
    // records where its count or size asks for them.
    //
    // `progress` receives the fraction of all bytes packed after each entry written and 1.0 at
    // the end.
    //
    // Throws LxZipError::zipFail() when a password is given, when an entry holds 4 GiB or more
    // (more than the format's plain entries count) or its name holds a NUL, when `zipFilePath`
    // holds a NUL, and when the archive cannot be written; nothing is written in the first four
    // cases.
    static void zipData(const std::vector<LxZipArchiveFile>& archiveFiles,
                        const std::filesystem::path& zipFilePath,
                        const std::optional<std::string>& password,
                        LxZipCompression compression = LxZipCompression::DefaultCompression,
                        const ProgressHandler& progress = {});
};
