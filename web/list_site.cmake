# Writes SITE/files.json: every file of the page's folder but the list and the service worker
# itself, as paths relative to the folder, for the service worker to keep.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files files.json sw.js)
list(SORT files)
list(TRANSFORM files PREPEND "  \"")
list(TRANSFORM files APPEND "\"")
list(JOIN files ",\n" body)
file(WRITE ${SITE}/files.json "[\n${body}\n]\n")
