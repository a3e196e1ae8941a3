// How resources get into a Linux program: a generated C++ source holds each
// resource's bytes and a table of names, and registers the table when the
// program starts (before main). See tools/ for the generator.
#pragma once

#include <cstddef>

namespace calidor::platform {

struct LinkedResource {
    const char* name;
    const unsigned char* data;
    size_t size;
};

// Makes the resources of one table findable by FindProgramResource. The table
// and its bytes must live for the whole run (static data). A name already
// registered keeps its first bytes.
void RegisterLinkedResources(const LinkedResource* table, size_t count);

// Registers a table from a static initialiser of the generated source.
struct LinkedResourceTable {
    LinkedResourceTable(const LinkedResource* table, size_t count) {
        RegisterLinkedResources(table, count);
    }
};

}  // namespace calidor::platform
