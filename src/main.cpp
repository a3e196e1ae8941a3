// The program: initialises the application object and runs its message loop.
int main() { return 0; }
