// The smallest program of the x86 sub-build: it runs exactly when this machine's
// kernel runs 32-bit programs, which the x86 end-to-end test asks before anything else.
int main() { return 0; }
