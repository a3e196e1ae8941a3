// The archive tool's operations: packing a folder into an RFA archive, listing
// one and extracting an entry. Listing and extracting read through the
// program's own archive code.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace calidor::tools {

struct PackedFile {
    std::string name;  // file name only: no folder part
    std::vector<unsigned char> bytes;
};

// An archive of the given files: the directory and the entries in the order
// of the names compared without case, each one zlib stream at the best
// compression. Fails with Error on names that differ only in case or that
// hold a folder separator ('\', ':').
std::vector<unsigned char> PackArchive(std::vector<PackedFile> files);

// Packs every regular file of a folder (not its sub-folders, which are an
// error, nor `archive` itself when it lies there) into the archive file
// `archive`.
void PackFolder(const std::string& folder, const std::string& archive);

// One line per entry: name, size and compressed size, in archive order.
void ListArchive(const std::string& archive, std::ostream& out);

// Writes the entry `name` (found without regard to case) to the file `target`.
void ExtractEntry(const std::string& archive, const std::string& name, const std::string& target);

}  // namespace calidor::tools
