# Sources of transfer/, relative to src/.
target_sources(penroster_program PRIVATE
)
