#!/usr/bin/python3
# Stands in for sendmail in front of a test's Dovecot mailbox: reads one message from standard input and
# delivers it into the Maildir given as the first argument, as a delivery agent does (written into tmp/,
# owned by the Maildir's owner, then renamed into new/). Further arguments (-t, -i) are ignored.
import os
import sys
import time

maildir = sys.argv[1]
data = sys.stdin.buffer.read()
owner = os.stat(maildir)
name = "%d.P%dQ%d.standin" % (time.time_ns(), os.getpid(), len(data))
tmp = os.path.join(maildir, "tmp", name)
fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
with os.fdopen(fd, "wb") as out:
    out.write(data)
    out.flush()
    os.fsync(out.fileno())
os.chown(tmp, owner.st_uid, owner.st_gid)
os.rename(tmp, os.path.join(maildir, "new", name))
