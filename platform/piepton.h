#pragma once
// The system's default beep that precedes every error output.

namespace plattform {

/// Sounds the default beep; failures are ignored.
void MessageBeep();

}  // namespace plattform
