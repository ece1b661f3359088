// The process entry point: the platform starts first, then the program body.
#include "platform/prozess.h"

int main(int argc, char** argv) {
  plattform::InitialisierePlattform(argc, argv);
  return plattform::ProgrammHauptteil();
}
