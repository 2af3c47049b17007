# The allocation-failure suite counts and refuses allocations through link-time wrappers of
# malloc, calloc and realloc (its operator new goes through them too).
if(TARGET allocationFailureTest)
  target_link_options(allocationFailureTest PRIVATE "LINKER:--wrap=malloc,--wrap=calloc,--wrap=realloc")
endif()
