"""A damaged archive opened in Zirkonpack.exe: the read failure is told once,
the job fails, and every file whose data is intact is written."""

import os
import struct
import time
import unittest

from app_session import AppTestCase, COMPRESS_DONE, tree

EXTRACT_FAILED = "展開処理に失敗しました。\n壊れているファイルが2個ありました。"
READ_FAILED = "アーカイブの読み込みエラー\n%s\nアーカイブが壊れています。"


def block_starts(data, count):
    """Offsets of the first `count` block containers of the data area."""
    starts, at = [], 16
    while len(starts) < count:
        starts.append(at)
        tag = data[at:at + 4]
        length, = struct.unpack_from("<I", data, at + 4)
        if tag == b"ZRB0":
            at += 8 + length
        else:
            main, side = struct.unpack_from("<II", data, at + 16)
            at += (24 if tag == b"ZRB1" else 28) + main + side
    return starts


class DamagedArchive(AppTestCase):

    def test_read_failure_told_once_and_intact_files_written(self):
        many = os.path.join(self.work, "many")
        os.makedirs(many)
        for i in range(6):
            with open(os.path.join(many, "f%d.txt" % i), "wb") as f:
                f.write(("file %d\r\n" % i).encode() * (300 + i))
        program, window = self.start(self.win(many))
        self.expect_message(COMPRESS_DONE)
        self.close_program(program, window)

        # Per file, each of these small files is one block, in name order:
        # cut the heads of the first and the fourth.
        with open(os.path.join(self.work, "many.ZRK"), "rb") as f:
            data = bytearray(f.read())
        starts = block_starts(data, 6)
        for k in (0, 3):
            data[starts[k]:starts[k] + 8] = b"XXXXXXXX"
        damaged = os.path.join(self.work, "damaged", "many.zrk")
        os.makedirs(os.path.dirname(damaged))
        with open(damaged, "wb") as f:
            f.write(data)

        program, window = self.start(self.win(damaged))
        self.expect_message(text=READ_FAILED % self.win(damaged))
        self.expect_message(text=EXTRACT_FAILED)
        time.sleep(2)
        boxes = [h for h, cls, *_ in self.s.windows() if cls == "#32770"]
        self.assertEqual(boxes, [], "a message more than once")
        out = tree(os.path.join(self.work, "damaged", "many"))
        for i in (1, 2, 4, 5):
            self.assertEqual(out["f%d.txt" % i], ("file %d\r\n" % i).encode() * (300 + i))
        self.close_program(program, window)


if __name__ == "__main__":
    unittest.main()
