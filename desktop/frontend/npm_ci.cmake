# cmake -DNPM=... -DDIR=... -DSTAMP=... -P npm_ci.cmake
# Runs `npm ci` only when the installed packages are older than package.json or the lock. A build
# folder seeing the front end for the first time runs this step once; every build folder shares the
# one node_modules, and a needless reinstall would pull it away under another folder's build.
foreach(input package-lock.json package.json)
  if(NOT EXISTS "${STAMP}" OR "${DIR}/${input}" IS_NEWER_THAN "${STAMP}")
    set(stale TRUE)
  endif()
endforeach()
if(NOT stale)
  return()
endif()
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${result})")
endif()
file(TOUCH "${STAMP}")
