# Writes SITE/files.json, every file of the page's folder but the list and the service worker
# itself as paths relative to the folder, and SITE/sw.js from the service worker's SOURCE with
# that list and the version of the folder: a hash of the names and contents of its files.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files files.json sw.js)
list(SORT files)
set(contents "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
endforeach()
string(SHA256 VERSION "${contents}")
string(SUBSTRING ${VERSION} 0 16 VERSION)
list(JOIN files " " FILES)
configure_file(${SOURCE} ${SITE}/sw.js @ONLY)
list(TRANSFORM files PREPEND "  \"")
list(TRANSFORM files APPEND "\"")
list(JOIN files ",\n" body)
file(WRITE ${SITE}/files.json "[\n${body}\n]\n")
