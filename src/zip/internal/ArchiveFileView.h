#pragma once

#include <unzip.h>

// The file functions through which minizip reads an archive, showing it the file as if it ended
// with its end of central directory record. minizip looks for that record only in the last
// 65,535 bytes, so it misses the record of a valid archive whose comment is longer than 65,513
// bytes (the record itself is 22); seen to end with its record, an archive opens whatever its
// comment. The record is the one endRecordOf() finds; a file without one does not open.
//
// Example:
//   zlib_filefunc64_def functions = endRecordBoundedFunctions();
//   unzFile archive = unzOpen2_64(path.c_str(), &functions);
namespace zip_internal {

zlib_filefunc64_def endRecordBoundedFunctions();

}  // namespace zip_internal
