// The self-extractor stub's executable image, embedded at build time by
// cmake/ZrkStubImage.cmake (link the target zrk_stub_image). It is written in
// front of the marker block of every self-extracting executable. A build
// without the cross compiler carries an empty image: kStubImageSize is 0.
#pragma once

extern const unsigned char kStubImage[];
extern const unsigned int kStubImageSize;

inline bool HasStubImage() { return kStubImageSize != 0; }
