# Writes SITE/sw.js from TEMPLATE: the site's FILES (comma separated, relative to SITE) and
# a version made from their contents, so that any change makes a new cache.
string(REPLACE "," ";" FILES "${FILES}")
set(digest "")
set(SITE_FILES "    './',\n")
foreach(f ${FILES})
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND digest "${f} ${h}\n")
  string(APPEND SITE_FILES "    './${f}',\n")
endforeach()
string(SHA256 VERSION "${digest}")
string(SUBSTRING "${VERSION}" 0 16 VERSION)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
