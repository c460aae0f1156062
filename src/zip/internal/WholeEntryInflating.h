#pragma once

#include <string>

#include "zip/internal/ArchiveEntries.h"

// A kept entry inflated whole with libdeflate, from its compressed bytes read in one piece,
// rather than streamed through zlib: about twice as fast, for the entries whose declared size
// may be reserved before their bytes have shown what they hold.
namespace zip_internal {

// Whether `entry` is inflated whole: deflated, unencrypted, and declaring no more than
// LxZip::kMostWholeInflation times the bytes it is stored in, so that its reservation is
// bounded by its stored bytes. An entry declaring more is streamed, and its copy grows with
// the bytes that arrive.
bool inflatesWhole(const ArchiveEntry& entry);

// Inflates the current entry of `archive` whole into `copy`, which is emptied first and holds
// the bytes only once they come to exactly the declared size and match the CRC; fails
// (failUnzip) otherwise.
void keepWholeEntry(unzFile archive, const ArchiveEntry& entry, std::string& copy);

}  // namespace zip_internal
