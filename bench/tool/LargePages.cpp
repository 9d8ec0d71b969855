// Allocator settings of the one-shot bench tools, which link jemalloc statically (see bench/CMakeLists.txt).
// On a virtual machine every fresh 4 KiB page the process touches costs a trap to the kernel and often to
// the host, and a 1600 x 1200 separation touches some 200 MB of fresh pages: asking for transparent huge
// pages (madvise mode, as Debian ships it) turns tens of thousands of page faults into a few hundred.
// jemalloc reads this string once, at its first allocation.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:always";
}
