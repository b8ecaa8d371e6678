// system: environment, clocks, dates, and file removal and renaming in TMP.
print("getenv PATH " + (getenv("PATH") == ENV_PATH) + " missing " + getenv("ZV_SQSTD_NO_SUCH_VARIABLE") + "\n");
local now = time();
print("time " + typeof now + " " + (now > 1600000000) + " clock " + typeof clock() + " " + (clock() >= 0) + "\n");
local d = date(86400 * 365 + 3600 * 5 + 61, 'u');
print(format("utc %04d-%02d-%02d %02d:%02d:%02d wday %d yday %d\n", d.year, d.month + 1, d.day, d.hour, d.min, d.sec, d.wday, d.yday));
local l = date();
print("local has " + (l.year >= 2020) + " " + ("yday" in l) + "\n");
local f = file(TMP + "old.txt", "wb");
f.writen(65, 'b');
f = null;
rename(TMP + "old.txt", TMP + "new.txt");
print("renamed " + file(TMP + "new.txt", "rb").readn('b') + "\n");
remove(TMP + "new.txt");
try { file(TMP + "new.txt", "rb"); } catch (e) { print("removed: " + e + "\n"); }
print("system " + system("exit 0") + "\n");
