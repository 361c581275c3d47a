// The precompiled headers of the build are made with this empty file (see KelvornHelpers.cmake).
