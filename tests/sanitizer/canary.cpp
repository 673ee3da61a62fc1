// Does one wrong thing on purpose, the one its argument names. The sanitizer
// build runs it to show that its instrumentation is in place and that a
// finding reaches the test run; the normal build does not build it.
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

int HeapOverflow() {
  volatile std::size_t size = 9;
  char* bytes = new char[8]();
  char copy[16] = {};
  std::memcpy(copy, bytes, size);  // one byte past the end
  delete[] bytes;
  return copy[0];
}

int SignedOverflow() {
  volatile int big = INT_MAX;
  volatile int one = 1;
  return big + one > 0 ? 0 : 3;
}

int Leak() {
  int* volatile lost = new int[16]();
  lost = nullptr;
  return lost == nullptr ? 0 : 3;
}

int UseAfterFree() {
  int* value = new int(7);
  delete value;
  return *static_cast<int* volatile>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* fault = argv[1];
  if (std::strcmp(fault, "heap-buffer-overflow") == 0) return HeapOverflow();
  if (std::strcmp(fault, "signed-integer-overflow") == 0) return SignedOverflow();
  if (std::strcmp(fault, "detected-memory-leaks") == 0) return Leak();
  if (std::strcmp(fault, "heap-use-after-free") == 0) return UseAfterFree();
  return 2;
}
