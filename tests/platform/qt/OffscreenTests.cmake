# Included by CTest after the discovered test list of test_qt.
if(DEFINED test_qt_TESTS)
  set_tests_properties(${test_qt_TESTS} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
