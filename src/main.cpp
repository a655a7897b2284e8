#include "shell/run.hpp"

int main() {
  vemra::shell::program_entry();
}
