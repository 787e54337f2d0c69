# `cmake --install` and `cpack -G DEB`: the game where a Linux desktop looks for it (the
# program in bin, its data in share/nail-salon, the front end module in lib/nail-salon, a
# menu entry and its icon). The program finds the data and the module relative to itself
# (SALON_DATA_FROM_PROGRAM, SALON_MODULE_DIR_FROM_PROGRAM), so an install can be moved.
install(TARGETS nail-salon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets scenes resources config DESTINATION ${SALON_INSTALL_DATADIR})
install(FILES autoplay/visit.txt DESTINATION ${SALON_INSTALL_DATADIR}/autoplay)

if(SALON_DESKTOP)
  install(TARGETS nail-salon-desktop LIBRARY DESTINATION ${SALON_INSTALL_MODULEDIR})
  install(FILES cmake/nail-salon.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  include(${CMAKE_SOURCE_DIR}/cmake/icon.cmake)
  set(icons "")
  foreach(size 48 64 128 256 512)
    set(icon "${CMAKE_BINARY_DIR}/icons/${size}x${size}/nail-salon.png")
    salon_icon("${icon}" ${size})
    list(APPEND icons "${icon}")
    install(FILES "${icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(salon_icons DEPENDS ${icons})
  add_dependencies(nail-salon salon_icons)  # so that a build of the game alone can be installed
endif()

# The Debian package: the libraries' packages by dpkg-shlibdeps, and what the game starts or
# draws with by name (its fonts, xdg-open for its links).
set(CPACK_PACKAGE_NAME nail-salon)
set(CPACK_PACKAGE_VENDOR "Nail Salon")
set(CPACK_PACKAGE_CONTACT "Nail Salon developers <nail-salon@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children's nail-art salon game")
set(CPACK_PACKAGE_DESCRIPTION "Pick a hand, rub the old polish off, cut and shine the nails, soap, shower and dry
the hand, then paint each nail and decorate it with animals, patterns, faces, stickers,
diamonds, tattoos and jewellery, and frame it all in a photo.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)  # the debugging information stays in the build folder
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comic-neue, fonts-noto-color-emoji, xdg-utils")
include(CPack)
