// The leak checker of the sanitizer build copes with thread-local storage of
// a library loaded at run time (Mesa's drivers are loaded so). GCC 12's
// sanitizer runtime, watching __tls_get_addr, takes a block that starts 16
// bytes into a page for a block with an old glibc header and reads its bounds
// from the bytes before it; the leak checker then scans a range that does not
// exist and ends the program with "Tracer caught signal 11". Whether a block
// lands there depends on the machine, so this test puts one there on purpose:
// the sanitizer options of the test run (scripts/test) must survive it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecker = true;
#else
constexpr bool kLeakChecker = false;
#endif

constexpr uintptr_t kSuspiciousOffset = 16;  // where the runtime expects an old header
constexpr int kAttempts = 10000;
constexpr size_t kBlockSize = 40;  // the library's thread-local bytes

using BlockFunction = char* (*)();

struct Attempt {
    BlockFunction block;
    std::atomic<int> offset{-1};
};

// Takes the thread's block; a block at the suspicious offset keeps its
// thread alive to the leak check at exit.
void* UseBlock(void* argument) {
    auto* attempt = static_cast<Attempt*>(argument);
    uintptr_t offset = reinterpret_cast<uintptr_t>(attempt->block()) % 4096;
    attempt->offset = int(offset);
    if (offset == kSuspiciousOffset)
        for (;;) pause();
    return nullptr;
}

// In a child process: makes a thread whose block lands at the suspicious
// offset (each new block lies further on, as the allocations in between stay
// alive), then exits, which runs the leak check: status 0 when it passed.
[[noreturn]] void RunLeakCheckWithBlockAtSuspiciousOffset() {
    void* library = dlopen(TLS_BLOCK_LIBRARY, RTLD_NOW);
    if (library == nullptr) _exit(90);
    auto block = reinterpret_cast<BlockFunction>(dlsym(library, "TlsBlock"));
    if (block == nullptr) _exit(91);
    static std::vector<void*> kept;
    for (int i = 0; i < kAttempts; ++i) {
        Attempt attempt{block};
        pthread_t thread;
        if (pthread_create(&thread, nullptr, UseBlock, &attempt) != 0) _exit(92);
        while (attempt.offset < 0) usleep(100);
        if (attempt.offset == int(kSuspiciousOffset)) std::exit(0);
        pthread_join(thread, nullptr);
        kept.push_back(std::malloc(kBlockSize));  // the next block lies further on
    }
    _exit(93);
}

TEST(SanitizerRun, TheLeakCheckSurvivesThreadLocalStorageOfALoadedLibrary) {
    if (!kLeakChecker) GTEST_SKIP() << "only the sanitizer build checks for leaks";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunLeakCheckWithBlockAtSuspiciousOffset();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_LT(WEXITSTATUS(status), 90) << "the test could not set itself up";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the leak check failed: run with the ASAN_OPTIONS of scripts/test";
}

}  // namespace
