# Installs the build in BUILD_DIR into the staging folder STAGE (as DESTDIR,
# with the prefix /usr a package uses) and checks what lands there: the
# program, the launcher, the metadata and every icon size, valid where the
# validators are installed.
#   cmake -DBUILD_DIR=... -DSTAGE=... -DAPP_ID=... -DVERSION=... -P checkinstall.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${STAGE}")
set(ENV{DESTDIR} "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(usr "${STAGE}/usr")

function(expect_file path)
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        message(FATAL_ERROR "Not installed: ${path}")
    endif()
endfunction()

# The program, executable.
expect_file("${usr}/bin/raffolo")
execute_process(COMMAND test -x "${usr}/bin/raffolo" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Not executable: ${usr}/bin/raffolo")
endif()

# The launcher starts the installed program by name, with the installed icon.
set(desktop "${usr}/share/applications/${APP_ID}.desktop")
expect_file("${desktop}")
file(STRINGS "${desktop}" lines)
foreach(wanted "Exec=raffolo" "Icon=${APP_ID}" "Terminal=false")
    if(NOT wanted IN_LIST lines)
        message(FATAL_ERROR "${desktop} lacks the line ${wanted}")
    endif()
endforeach()

# The metadata names the launcher and this version.
set(metainfo "${usr}/share/metainfo/${APP_ID}.metainfo.xml")
expect_file("${metainfo}")
file(READ "${metainfo}" text)
foreach(wanted "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
               "<release version=\"${VERSION}\"")
    string(FIND "${text}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${metainfo} lacks ${wanted}")
    endif()
endforeach()

# The icon: the drawing, and a PNG of the stated size in each size folder.
set(icons "${usr}/share/icons/hicolor")
expect_file("${icons}/scalable/apps/${APP_ID}.svg")
foreach(size 16 22 24 32 48 64 128 256)
    set(png "${icons}/${size}x${size}/apps/${APP_ID}.png")
    expect_file("${png}")
    # PNG signature, then the IHDR chunk: width and height, 4 bytes each.
    file(READ "${png}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "${png} is not a ${size}x${size} PNG (${width}x${height})")
    endif()
endforeach()

# Nothing else: no headers, static libraries or test programs.
file(GLOB_RECURSE installed RELATIVE "${usr}" "${usr}/*")
foreach(path ${installed})
    if(NOT path MATCHES "^(bin/raffolo|share/(applications|metainfo|icons/hicolor)/.*)$")
        message(FATAL_ERROR "Installed but not wanted: ${usr}/${path}")
    endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0 OR NOT out STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate ${desktop}:\n${out}")
    endif()
else()
    message(STATUS "desktop-file-validate is not installed; launcher not validated")
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate ${metainfo}:\n${out}")
    endif()
else()
    message(STATUS "appstreamcli is not installed; metadata not validated")
endif()
file(REMOVE_RECURSE "${STAGE}")
