// arithmetic and 32-bit integer wrap
print(7 / 2); print(" "); print(-7 / 2); print(" "); print(7 % 3); print(" "); print(-7 % 3); print("\n")
print(2147483647 + 1); print(" "); print(-2147483647 - 2); print(" "); print(65536 * 65536); print(" "); print(0x7fffffff * 2); print("\n")
print(0xFFFFFFFF); print(" "); print(-(-2147483647 - 1)); print(" "); print((-2147483647 - 1) / -1); print(" "); print((-2147483647 - 1) % -1); print("\n")
print(1 << 31); print(" "); print(1 << 32); print(" "); print(-16 >> 2); print(" "); print(-16 >>> 28); print(" "); print(~0); print("\n")
print(0x0F & 0x3C); print(" "); print(0x0F | 0x30); print(" "); print(0x0F ^ 0xFF); print("\n")
print(1 + 2.5); print(" "); print(10 / 4.0); print(" "); print(7.5 % 2); print(" "); print(1.0 / 3); print("\n")
print(075); print(" "); print('a'); print(" "); print(1.0e3); print(" "); print(2.5e-1); print("\n")
local i = 5; i += 3; i -= 1; i *= 2; i /= 3; i %= 3; print(i); print("\n")
local j = 0; local k = j++; print(k + " " + j + " " + (++j) + " " + (j--) + " " + j + "\n")
print((3 < 4) + " " + (3 <= 2) + " " + (2.5 > 2) + " " + ("abc" < "abd") + " " + ("b" >= "abc") + "\n")
print((1 == 1.0) + " " + (null == false) + " " + ("a" == "a") + " " + (0 != null) + "\n")
print((1 && 2) + " " + (null || "x") + " " + (0 && 3) + " " + (!0) + " " + (!"") + "\n")
print((true ? "t" : "f") + (0 ? "t" : "f") + "\n")
try { print(1 / 0) } catch (e) { print(e + "\n") }
try { print(1 % 0) } catch (e) { print(e + "\n") }
try { print({} + 1) } catch (e) { print(e + "\n") }
try { print(1.5 & 1) } catch (e) { print(e + "\n") }
try { print(-{}) } catch (e) { print(e + "\n") }
try { print(1 < "a") } catch (e) { print(e + "\n") }
local a = 3, b = (a = 4, a + 1); print(a + " " + b + "\n")
