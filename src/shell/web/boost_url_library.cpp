// Debian ships Boost.URL as headers only: its compiled part is built here, once.
#include <boost/url/src.hpp>
