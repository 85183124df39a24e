#include <cstdio>

int main() {
  std::puts("Korvanta 0.4.0");
  return 0;
}
