# Sources of transfer/, relative to src/.
list(APPEND SOURCES
)
