# cmake -DDIR=BUILD_WEB -DFILES="a;b;..." -DTEMPLATE=service-worker.js.in -P Stamp.cmake
# Writes what this build of the page is: orvesta-build.js (the digest of the program, which
# decides whether the demo songs kept in a browser are still this build's, and the digest of
# every file of the page) and the service worker that keeps those files under that name.
file(SHA256 "${DIR}/orvesta.wasm" program)
set(all "")
set(listed "'./'")
foreach(name IN LISTS FILES)
  file(SHA256 "${DIR}/${name}" digest)
  string(APPEND all "${name} ${digest}\n")
  string(APPEND listed ", '${name}'")
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING "${program}" 0 16 program)
string(SUBSTRING "${build}" 0 16 build)
file(WRITE "${DIR}/orvesta-build.js.new"
     "// Written by the build: what this page is (web/Stamp.cmake).\n"
     "self.orvestaBuild = { id: '${build}', program: '${program}' };\n")
file(COPY_FILE "${DIR}/orvesta-build.js.new" "${DIR}/orvesta-build.js" ONLY_IF_DIFFERENT)
file(REMOVE "${DIR}/orvesta-build.js.new")
set(ORVESTA_BUILD_ID "${build}")
set(ORVESTA_PAGE_FILES "${listed}, 'orvesta-build.js'")
configure_file("${TEMPLATE}" "${DIR}/service-worker.js" @ONLY)
