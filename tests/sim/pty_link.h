#pragma once
// velto-sim's --link: a symbolic link to the simulator's pseudo-terminal, made at
// start and removed at exit, without ever removing what someone else put there.
#include <string>

namespace sim {

// Makes `link` point at the pseudo-terminal `pty`. What is already at `link` is
// replaced only when it is a symbolic link to a pseudo-terminal (another simulator's,
// or a stale one left by a simulator that was killed); anything else stays as it is
// and the result is false with the reason in *error.
bool MakePtyLink(const std::string& link, const std::string& pty, std::string* error);

// Removes `link` while it still points at `pty`: a simulator started later on the
// same path has taken it over otherwise.
void RemovePtyLink(const std::string& link, const std::string& pty);

}  // namespace sim
