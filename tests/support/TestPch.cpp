// Holds the precompiled GoogleTest header that the test programs reuse; no code of its own.
