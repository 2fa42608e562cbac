// A shared library that is not a gauge module: it exports neither Linkage nor ImportTable.
extern "C" int not_a_gauge() { return 42; }
