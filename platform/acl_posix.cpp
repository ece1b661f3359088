// SPDX-License-Identifier: MIT
// The portable form: POSIX has no access ACLs (the draft that would have had them was
// withdrawn), so no ACL is seen, kept or removed. A replaced output keeps its owner, group and
// mode; an ACL the old file had, or one the new file inherits from its folder, the system
// keeps as it does, unseen.
#include "platform/acl_posix.h"

#include <cerrno>

namespace plattform::posix {

int LiesZugriffsAcl(int, const std::string&, const struct stat&, std::string& Acl) {
  Acl.clear();
  return 0;
}

int SetzeZugriffsAcl(int, std::string Acl, mode_t, bool) {
  if (Acl.empty()) return 0;
  errno = ENOTSUP;  // none was read here, so none can be given
  return -1;
}

}  // namespace plattform::posix
