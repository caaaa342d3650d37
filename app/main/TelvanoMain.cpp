#include <cstdio>

// The main window does not exist yet; the program says so and ends.
int main() {
  std::puts("Telvano: the main window is not built yet; nothing to show.");
  return 0;
}
