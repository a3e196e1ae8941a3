# Resources linked into the test programs that read them: the program's own
# archive (DATA_RFA), and the files of assets/resources/ one resource per file
# ("sample.gsc" is the resource SAMPLE_GSC) for the per-file source mode.
file(GLOB calidor_test_resource_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/resources/*)
calidor_embed_resources(calidor_test_resources ${calidor_test_resource_files})
foreach(area assets scene ui clock art)
  if(TARGET test_${area})
    target_link_libraries(test_${area} PRIVATE calidor_data calidor_test_resources calidor_rfa)
  endif()
endforeach()

# The archive tool itself: pack a folder, list it, extract every file unchanged.
add_test(NAME rfa_tool_round_trip
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/rfa_tool_round_trip.sh $<TARGET_FILE:calidor-rfa>
          ${CMAKE_CURRENT_LIST_DIR}/resources ${CMAKE_CURRENT_BINARY_DIR}/rfa_round_trip)
