set serveroutput on size unlimited
SET
  LINESIZE 200
SET ROLE ALL;
SET TRANSACTION READ ONLY;
SET CONSTRAINTS ALL DEFERRED;
set constraint c1 immediate;
sho errors
SHOW USER
desc app.orders
DESCRIBE orders
CONN scott/tiger@orcl
connect "SYS"/"pa ss@w;rd"@db as sysdba
CONNECT app/@db
connect app
DISC
disconnect
PASSW app
password
spo /tmp/run.log
SPOOL OFF
DEF x = 1
define
UNDEF x
undefine y
PRO Hello
prompt
EXTR something
extract x
LOB x
VAR n NUMBER
variable s VARCHAR2(10)
PRI n
print
REM remark; with semicolon
remark
@install
@@install.sql
@@@odd.sql
WHENEVER OSERROR EXIT
select 1 from dual;
EXEC p
/
;
/
