# The Unicode string type.
ferrow_test(support_wstring_test ${CMAKE_CURRENT_LIST_DIR}/wstring_test.cpp LIBS Support)

# Cases under a chosen process locale, which must not change how names
# compare: ICU reads it from the environment once, so each environment gets a
# process of its own (and the executable stays out of test discovery).
ferrow_test_program(support_wstring_locale_test THREADS ${CMAKE_CURRENT_LIST_DIR}/wstring_locale_test.cpp LIBS Support)
ferrow_test_in_env(support_wstring_turkish_tr support_wstring_locale_test
  "TurkicLocale.DefaultRule*:TurkicLocale.AsciiShortcut*" "LC_ALL=tr_TR.UTF-8")
ferrow_test_in_env(support_wstring_turkish_az support_wstring_locale_test
  "TurkicLocale.DefaultRule*:TurkicLocale.AsciiShortcut*" "LC_ALL=az_AZ.UTF-8")
ferrow_test_in_env(support_wstring_turkish_first_use support_wstring_locale_test
  "TurkicLocale.ConcurrentFirstUseAgrees" "LC_ALL=tr_TR.UTF-8")
ferrow_test_in_env(support_wstring_other_locale support_wstring_locale_test
  "OtherLocale.*" "LC_ALL=en_US.UTF-8")
