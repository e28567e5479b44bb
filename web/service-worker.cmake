# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the page's service worker for this build: cmake -DWEB_DIR=DIR -DTEMPLATE=tcgame-sw.js
# -DFILES="a;b;..." -P service-worker.cmake. The cache's version is a hash of every file it keeps,
# so a build that changes any of them gets a new worker and a new cache.
set(hashes "")
foreach(f ${FILES})
  file(SHA256 ${WEB_DIR}/${f} h)
  string(APPEND hashes "${f} ${h}\n")
endforeach()
string(SHA256 all "${hashes}")
string(SUBSTRING ${all} 0 16 TCGAME_WEB_VERSION)
set(TCGAME_WEB_FILES "'./'")
foreach(f ${FILES})
  string(APPEND TCGAME_WEB_FILES ", '${f}'")
endforeach()
configure_file(${TEMPLATE} ${WEB_DIR}/tcgame-sw.js @ONLY)
