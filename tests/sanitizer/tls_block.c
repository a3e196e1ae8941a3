/* A library with thread-local storage of its own: loaded with dlopen, its
   block is allocated by the C library on each thread's first use, as Mesa's
   drivers are. */
__thread char tls_block[40];

char* TlsBlock(void) { return tls_block; }
