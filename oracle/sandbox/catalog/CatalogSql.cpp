#include "oracle/sandbox/catalog/CatalogSql.h"

#include <array>
#include <string>
#include <unordered_map>

namespace quillmark::sandbox {

namespace {

constexpr std::string_view kCatalogTables = R"SQL(
CREATE TABLE qm_meta (name TEXT PRIMARY KEY, value TEXT);
CREATE TABLE qm_counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE qm_users (
  user_id INTEGER PRIMARY KEY,
  username VARCHAR2(128) NOT NULL UNIQUE,
  password_salt TEXT,
  password_digest TEXT,
  account_status VARCHAR2(32) NOT NULL DEFAULT 'OPEN',
  lock_date DATE,
  expiry_date DATE,
  default_tablespace VARCHAR2(30) NOT NULL DEFAULT 'USERS',
  temporary_tablespace VARCHAR2(30) NOT NULL DEFAULT 'TEMP',
  created DATE NOT NULL,
  profile VARCHAR2(128) NOT NULL DEFAULT 'DEFAULT');
CREATE TABLE qm_roles (role VARCHAR2(128) PRIMARY KEY, created DATE NOT NULL);
CREATE TABLE qm_objects (
  object_id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner VARCHAR2(128) NOT NULL,
  object_name VARCHAR2(128) NOT NULL,
  object_type VARCHAR2(23) NOT NULL,
  namespace INTEGER NOT NULL,
  created DATE NOT NULL,
  last_ddl_time DATE NOT NULL,
  timestamp VARCHAR2(19) NOT NULL,
  status VARCHAR2(7) NOT NULL,
  UNIQUE (owner, namespace, object_name));
CREATE INDEX qm_objects_name ON qm_objects (object_name);
CREATE TABLE qm_source (
  object_id INTEGER NOT NULL,
  line INTEGER NOT NULL,
  text VARCHAR2(4000),
  PRIMARY KEY (object_id, line));
CREATE TABLE qm_errors (
  object_id INTEGER NOT NULL,
  sequence INTEGER NOT NULL,
  line INTEGER NOT NULL,
  position INTEGER NOT NULL,
  text VARCHAR2(4000) NOT NULL,
  attribute VARCHAR2(9) NOT NULL,
  message_number INTEGER,
  PRIMARY KEY (object_id, sequence));
CREATE TABLE qm_dependencies (
  d_obj INTEGER NOT NULL,
  p_obj INTEGER NOT NULL,
  whole INTEGER NOT NULL,
  PRIMARY KEY (d_obj, p_obj));
CREATE INDEX qm_dependencies_p ON qm_dependencies (p_obj);
CREATE TABLE qm_dependency_columns (
  d_obj INTEGER NOT NULL,
  p_obj INTEGER NOT NULL,
  column_name TEXT NOT NULL,
  PRIMARY KEY (d_obj, p_obj, column_name));
CREATE TABLE qm_columns (
  object_id INTEGER NOT NULL,
  column_id INTEGER NOT NULL,
  column_name VARCHAR2(128) NOT NULL,
  declaration TEXT NOT NULL,
  data_type VARCHAR2(128) NOT NULL,
  data_length INTEGER NOT NULL,
  data_precision INTEGER,
  data_scale INTEGER,
  nullable VARCHAR2(1) NOT NULL,
  data_default LONG TEXT,
  char_length INTEGER NOT NULL,
  char_used VARCHAR2(1),
  identity TEXT,
  PRIMARY KEY (object_id, column_id));
CREATE TABLE qm_tables (
  object_id INTEGER PRIMARY KEY,
  tablespace_name VARCHAR2(30),
  num_rows INTEGER,
  last_analyzed DATE);
CREATE TABLE qm_views (
  object_id INTEGER PRIMARY KEY,
  text LONG TEXT NOT NULL,
  column_names TEXT,
  read_only VARCHAR2(1) NOT NULL);
CREATE TABLE qm_sequences (
  object_id INTEGER PRIMARY KEY,
  min_value NUMBER NOT NULL,
  max_value NUMBER NOT NULL,
  increment_by NUMBER NOT NULL,
  cycle_flag VARCHAR2(1) NOT NULL,
  order_flag VARCHAR2(1) NOT NULL,
  cache_size NUMBER NOT NULL,
  last_number NUMBER NOT NULL);
CREATE TABLE qm_synonyms (
  object_id INTEGER PRIMARY KEY,
  table_owner VARCHAR2(128),
  table_name VARCHAR2(128) NOT NULL,
  db_link VARCHAR2(128));
CREATE TABLE qm_comments (
  owner VARCHAR2(128) NOT NULL,
  table_name VARCHAR2(128) NOT NULL,
  column_name VARCHAR2(128) NOT NULL,
  comments VARCHAR2(4000),
  PRIMARY KEY (owner, table_name, column_name));
CREATE TABLE qm_constraints (
  owner VARCHAR2(128) NOT NULL,
  constraint_name VARCHAR2(128) NOT NULL,
  constraint_type VARCHAR2(1) NOT NULL,
  table_id INTEGER NOT NULL,
  search_condition LONG TEXT,
  r_owner VARCHAR2(128),
  r_constraint_name VARCHAR2(128),
  delete_rule VARCHAR2(9),
  status VARCHAR2(8) NOT NULL,
  generated VARCHAR2(14) NOT NULL,
  index_name VARCHAR2(128),
  PRIMARY KEY (owner, constraint_name));
CREATE TABLE qm_cons_columns (
  owner VARCHAR2(128) NOT NULL,
  constraint_name VARCHAR2(128) NOT NULL,
  column_name VARCHAR2(4000) NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (owner, constraint_name, position));
CREATE TABLE qm_indexes (
  object_id INTEGER PRIMARY KEY,
  table_id INTEGER NOT NULL,
  uniqueness VARCHAR2(9) NOT NULL,
  index_type VARCHAR2(27) NOT NULL,
  sql_name TEXT NOT NULL);
CREATE TABLE qm_ind_columns (
  object_id INTEGER NOT NULL,
  column_position INTEGER NOT NULL,
  column_name VARCHAR2(4000) NOT NULL,
  descend VARCHAR2(4) NOT NULL,
  PRIMARY KEY (object_id, column_position));
CREATE TABLE qm_triggers (
  object_id INTEGER PRIMARY KEY,
  table_owner VARCHAR2(128),
  table_name VARCHAR2(128),
  trigger_type VARCHAR2(16),
  triggering_event VARCHAR2(246),
  base_object_type VARCHAR2(18),
  status VARCHAR2(8) NOT NULL,
  description VARCHAR2(4000),
  when_clause VARCHAR2(4000));
CREATE TABLE qm_grants (
  grantee VARCHAR2(128) NOT NULL,
  owner VARCHAR2(128) NOT NULL,
  table_name VARCHAR2(128) NOT NULL,
  privilege VARCHAR2(40) NOT NULL,
  grantor VARCHAR2(128) NOT NULL,
  grantable VARCHAR2(3) NOT NULL,
  kind TEXT NOT NULL,
  PRIMARY KEY (grantee, owner, table_name, privilege, kind));
CREATE TABLE qm_sessions (
  sid INTEGER PRIMARY KEY,
  serial INTEGER NOT NULL,
  audsid INTEGER NOT NULL,
  username VARCHAR2(128),
  schemaname VARCHAR2(128),
  logon_time DATE,
  osuser VARCHAR2(128),
  process INTEGER,
  program VARCHAR2(48),
  client_info VARCHAR2(64),
  module VARCHAR2(64),
  action VARCHAR2(64));
)SQL";

// The views of one dictionary family: DBA_X, ALL_X and USER_X (which drops
// the owner column and shows the session user's objects).
struct TViewFamily {
    std::string_view Name;
    std::string_view OwnerColumn;  // "OWNER", "SEQUENCE_OWNER", ...
    std::string_view OwnerExpr;
    std::string_view Columns;  // the columns after the owner
    std::string_view From;     // FROM ... [WHERE ...]
    bool HasWhere;
};

constexpr std::array<TViewFamily, 21> kFamilies = {{
    {"OBJECTS", "OWNER", "o.owner",
     "o.object_name AS \"OBJECT_NAME\", NULL AS \"SUBOBJECT_NAME\", o.object_id AS \"OBJECT_ID\", "
     "CASE WHEN o.object_type IN ('TABLE', 'INDEX') THEN o.object_id END AS \"DATA_OBJECT_ID\", "
     "o.object_type AS \"OBJECT_TYPE\", o.created AS \"CREATED\", o.last_ddl_time AS "
     "\"LAST_DDL_TIME\", "
     "o.timestamp AS \"TIMESTAMP\", o.status AS \"STATUS\", 'N' AS \"TEMPORARY\", 'N' AS "
     "\"GENERATED\", "
     "'N' AS \"SECONDARY\", o.namespace AS \"NAMESPACE\", NULL AS \"EDITION_NAME\"",
     "FROM main.qm_objects o", false},
    {"SOURCE", "OWNER", "o.owner",
     "o.object_name AS \"NAME\", o.object_type AS \"TYPE\", s.line AS \"LINE\", s.text AS "
     "\"TEXT\", "
     "0 AS \"ORIGIN_CON_ID\"",
     "FROM main.qm_source s JOIN main.qm_objects o ON o.object_id = s.object_id", false},
    {"ERRORS", "OWNER", "o.owner",
     "o.object_name AS \"NAME\", o.object_type AS \"TYPE\", e.sequence AS \"SEQUENCE\", e.line AS "
     "\"LINE\", "
     "e.position AS \"POSITION\", e.text AS \"TEXT\", e.attribute AS \"ATTRIBUTE\", "
     "e.message_number AS \"MESSAGE_NUMBER\"",
     "FROM main.qm_errors e JOIN main.qm_objects o ON o.object_id = e.object_id", false},
    {"DEPENDENCIES", "OWNER", "d.owner",
     "d.object_name AS \"NAME\", d.object_type AS \"TYPE\", p.owner AS \"REFERENCED_OWNER\", "
     "p.object_name AS \"REFERENCED_NAME\", p.object_type AS \"REFERENCED_TYPE\", "
     "NULL AS \"REFERENCED_LINK_NAME\", 'HARD' AS \"DEPENDENCY_TYPE\"",
     "FROM main.qm_dependencies x JOIN main.qm_objects d ON d.object_id = x.d_obj "
     "JOIN main.qm_objects p ON p.object_id = x.p_obj",
     false},
    {"TAB_COLUMNS", "OWNER", "o.owner",
     "o.object_name AS \"TABLE_NAME\", c.column_name AS \"COLUMN_NAME\", c.data_type AS "
     "\"DATA_TYPE\", "
     "NULL AS \"DATA_TYPE_MOD\", NULL AS \"DATA_TYPE_OWNER\", c.data_length AS \"DATA_LENGTH\", "
     "c.data_precision AS \"DATA_PRECISION\", c.data_scale AS \"DATA_SCALE\", c.nullable AS "
     "\"NULLABLE\", "
     "c.column_id AS \"COLUMN_ID\", length(c.data_default) AS \"DEFAULT_LENGTH\", "
     "c.data_default AS \"DATA_DEFAULT\", c.char_length AS \"CHAR_COL_DECL_LENGTH\", "
     "c.char_length AS \"CHAR_LENGTH\", c.char_used AS \"CHAR_USED\", "
     "CASE WHEN c.identity IS NULL THEN 'NO' ELSE 'YES' END AS \"IDENTITY_COLUMN\"",
     "FROM main.qm_columns c JOIN main.qm_objects o ON o.object_id = c.object_id", false},
    {"COL_COMMENTS", "OWNER", "o.owner",
     "o.object_name AS \"TABLE_NAME\", c.column_name AS \"COLUMN_NAME\", m.comments AS "
     "\"COMMENTS\"",
     "FROM main.qm_columns c JOIN main.qm_objects o ON o.object_id = c.object_id "
     "LEFT JOIN main.qm_comments m ON m.owner = o.owner AND m.table_name = o.object_name "
     "AND m.column_name = c.column_name",
     false},
    {"TAB_COMMENTS", "OWNER", "o.owner",
     "o.object_name AS \"TABLE_NAME\", o.object_type AS \"TABLE_TYPE\", m.comments AS \"COMMENTS\"",
     "FROM main.qm_objects o LEFT JOIN main.qm_comments m ON m.owner = o.owner AND "
     "m.table_name = o.object_name AND m.column_name = '' "
     "WHERE o.object_type IN ('TABLE', 'VIEW')",
     true},
    {"TABLES", "OWNER", "o.owner",
     "o.object_name AS \"TABLE_NAME\", t.tablespace_name AS \"TABLESPACE_NAME\", NULL AS "
     "\"CLUSTER_NAME\", "
     "'VALID' AS \"STATUS\", t.num_rows AS \"NUM_ROWS\", NULL AS \"BLOCKS\", t.last_analyzed AS "
     "LAST_ANALYZED, 'NO' AS \"PARTITIONED\", 'N' AS \"TEMPORARY\", NULL AS \"IOT_TYPE\", "
     "'YES' AS \"LOGGING\", 'NO' AS \"NESTED\"",
     "FROM main.qm_tables t JOIN main.qm_objects o ON o.object_id = t.object_id", false},
    {"VIEWS", "OWNER", "o.owner",
     "o.object_name AS \"VIEW_NAME\", length(v.text) AS \"TEXT_LENGTH\", v.text AS \"TEXT\", "
     "v.read_only AS \"READ_ONLY\"",
     "FROM main.qm_views v JOIN main.qm_objects o ON o.object_id = v.object_id", false},
    {"SEQUENCES", "SEQUENCE_OWNER", "o.owner",
     "o.object_name AS \"SEQUENCE_NAME\", s.min_value AS \"MIN_VALUE\", s.max_value AS "
     "\"MAX_VALUE\", "
     "s.increment_by AS \"INCREMENT_BY\", s.cycle_flag AS \"CYCLE_FLAG\", s.order_flag AS "
     "\"ORDER_FLAG\", "
     "s.cache_size AS \"CACHE_SIZE\", s.last_number AS \"LAST_NUMBER\"",
     "FROM main.qm_sequences s JOIN main.qm_objects o ON o.object_id = s.object_id", false},
    {"SYNONYMS", "OWNER", "o.owner",
     "o.object_name AS \"SYNONYM_NAME\", s.table_owner AS \"TABLE_OWNER\", s.table_name AS "
     "\"TABLE_NAME\", "
     "s.db_link AS \"DB_LINK\"",
     "FROM main.qm_synonyms s JOIN main.qm_objects o ON o.object_id = s.object_id", false},
    {"INDEXES", "OWNER", "o.owner",
     "o.object_name AS \"INDEX_NAME\", i.index_type AS \"INDEX_TYPE\", t.owner AS \"TABLE_OWNER\", "
     "t.object_name AS \"TABLE_NAME\", 'TABLE' AS \"TABLE_TYPE\", i.uniqueness AS \"UNIQUENESS\", "
     "'VALID' AS \"STATUS\", 'USERS' AS \"TABLESPACE_NAME\"",
     "FROM main.qm_indexes i JOIN main.qm_objects o ON o.object_id = i.object_id "
     "JOIN main.qm_objects t ON t.object_id = i.table_id",
     false},
    {"IND_COLUMNS", "INDEX_OWNER", "o.owner",
     "o.object_name AS \"INDEX_NAME\", t.owner AS \"TABLE_OWNER\", t.object_name AS "
     "\"TABLE_NAME\", "
     "c.column_name AS \"COLUMN_NAME\", c.column_position AS \"COLUMN_POSITION\", "
     "NULL AS \"COLUMN_LENGTH\", c.descend AS \"DESCEND\"",
     "FROM main.qm_ind_columns c JOIN main.qm_objects o ON o.object_id = c.object_id "
     "JOIN main.qm_indexes i ON i.object_id = c.object_id "
     "JOIN main.qm_objects t ON t.object_id = i.table_id",
     false},
    {"CONSTRAINTS", "OWNER", "c.owner",
     "c.constraint_name AS \"CONSTRAINT_NAME\", c.constraint_type AS \"CONSTRAINT_TYPE\", "
     "t.object_name AS \"TABLE_NAME\", c.search_condition AS \"SEARCH_CONDITION\", "
     "c.r_owner AS \"R_OWNER\", c.r_constraint_name AS \"R_CONSTRAINT_NAME\", "
     "c.delete_rule AS \"DELETE_RULE\", c.status AS \"STATUS\", 'NOT DEFERRABLE' AS "
     "\"DEFERRABLE\", "
     "'IMMEDIATE' AS \"DEFERRED\", 'VALIDATED' AS \"VALIDATED\", c.generated AS \"GENERATED\", "
     "CASE WHEN c.index_name IS NOT NULL THEN c.owner END AS \"INDEX_OWNER\", "
     "c.index_name AS \"INDEX_NAME\"",
     "FROM main.qm_constraints c JOIN main.qm_objects t ON t.object_id = c.table_id", false},
    {"CONS_COLUMNS", "OWNER", "c.owner",
     "c.constraint_name AS \"CONSTRAINT_NAME\", t.object_name AS \"TABLE_NAME\", "
     "c.column_name AS \"COLUMN_NAME\", c.position AS \"POSITION\"",
     "FROM main.qm_cons_columns c JOIN main.qm_constraints k ON k.owner = c.owner AND "
     "k.constraint_name = c.constraint_name JOIN main.qm_objects t ON t.object_id = k.table_id",
     false},
    {"TRIGGERS", "OWNER", "o.owner",
     "o.object_name AS \"TRIGGER_NAME\", t.trigger_type AS \"TRIGGER_TYPE\", "
     "t.triggering_event AS \"TRIGGERING_EVENT\", t.table_owner AS \"TABLE_OWNER\", "
     "t.base_object_type AS \"BASE_OBJECT_TYPE\", t.table_name AS \"TABLE_NAME\", "
     "NULL AS \"COLUMN_NAME\", 'REFERENCING NEW AS NEW OLD AS OLD' AS \"REFERENCING_NAMES\", "
     "t.when_clause AS \"WHEN_CLAUSE\", t.status AS \"STATUS\", t.description AS \"DESCRIPTION\", "
     "'PL/SQL' AS \"ACTION_TYPE\"",
     "FROM main.qm_triggers t JOIN main.qm_objects o ON o.object_id = t.object_id", false},
    {"TAB_PRIVS", "OWNER", "g.owner",
     "g.grantee AS \"GRANTEE\", g.table_name AS \"TABLE_NAME\", g.grantor AS \"GRANTOR\", "
     "g.privilege AS \"PRIVILEGE\", g.grantable AS \"GRANTABLE\", 'NO' AS \"HIERARCHY\"",
     "FROM main.qm_grants g WHERE g.kind = 'OBJECT'", true},
    {"PROCEDURES", "OWNER", "o.owner",
     "o.object_name AS \"OBJECT_NAME\", NULL AS \"PROCEDURE_NAME\", o.object_id AS \"OBJECT_ID\", "
     "1 AS \"SUBPROGRAM_ID\", NULL AS \"OVERLOAD\", o.object_type AS \"OBJECT_TYPE\", 'NO' AS "
     "\"AGGREGATE\", "
     "'NO' AS \"PIPELINED\", 'NO' AS \"PARALLEL\", 'NO' AS \"DETERMINISTIC\", 'DEFINER' AS "
     "\"AUTHID\"",
     "FROM main.qm_objects o WHERE o.object_type IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', "
     "'TYPE', 'TRIGGER')",
     true},
    {"TYPES", "OWNER", "o.owner",
     "o.object_name AS \"TYPE_NAME\", o.object_id AS \"TYPE_OID\", 'OBJECT' AS \"TYPECODE\"",
     "FROM main.qm_objects o WHERE o.object_type = 'TYPE'", true},
    {"LIBRARIES", "OWNER", "o.owner",
     "o.object_name AS \"LIBRARY_NAME\", NULL AS \"FILE_SPEC\", 'Y' AS \"DYNAMIC\", o.status AS "
     "\"STATUS\"",
     "FROM main.qm_objects o WHERE o.object_type = 'LIBRARY'", true},
    {"USERS", "USERNAME", "u.username",
     "u.user_id AS \"USER_ID\", NULL AS \"PASSWORD\", u.account_status AS \"ACCOUNT_STATUS\", "
     "u.lock_date AS \"LOCK_DATE\", u.expiry_date AS \"EXPIRY_DATE\", "
     "u.default_tablespace AS \"DEFAULT_TABLESPACE\", "
     "u.temporary_tablespace AS \"TEMPORARY_TABLESPACE\", u.created AS \"CREATED\", "
     "u.profile AS \"PROFILE\"",
     "FROM main.qm_users u", false},
}};

constexpr std::string_view kOtherViews = R"SQL(
CREATE VIEW main."ALL_USERS" AS SELECT u.username AS "USERNAME", u.user_id AS "USER_ID",
  u.created AS "CREATED", 'NO' AS "COMMON", 'N' AS "ORACLE_MAINTAINED" FROM main.qm_users u;
CREATE VIEW main."DEPENDENCY$" AS SELECT x.d_obj AS "D_OBJ#", d.timestamp AS "D_TIMESTAMP",
  0 AS "ORDER#", x.p_obj AS "P_OBJ#", p.timestamp AS "P_TIMESTAMP", u.user_id AS "D_OWNER#",
  1 AS "PROPERTY", NULL AS "D_ATTRS", NULL AS "D_REASON"
  FROM main.qm_dependencies x JOIN main.qm_objects d ON d.object_id = x.d_obj
  JOIN main.qm_objects p ON p.object_id = x.p_obj
  LEFT JOIN main.qm_users u ON u.username = d.owner;
CREATE VIEW main."DBA_SYS_PRIVS" AS SELECT g.grantee AS "GRANTEE", g.privilege AS "PRIVILEGE",
  g.grantable AS "ADMIN_OPTION" FROM main.qm_grants g WHERE g.kind = 'SYSTEM';
CREATE VIEW main."USER_SYS_PRIVS" AS SELECT g.grantee AS "USERNAME", g.privilege AS "PRIVILEGE",
  g.grantable AS "ADMIN_OPTION" FROM main.qm_grants g WHERE g.kind = 'SYSTEM'
  AND g.grantee = QM_USER();
CREATE VIEW main."DBA_ROLE_PRIVS" AS SELECT g.grantee AS "GRANTEE", g.privilege AS "GRANTED_ROLE",
  g.grantable AS "ADMIN_OPTION", 'YES' AS "DEFAULT_ROLE" FROM main.qm_grants g
  WHERE g.kind = 'ROLE';
CREATE VIEW main."USER_ROLE_PRIVS" AS SELECT g.grantee AS "USERNAME", g.privilege AS "GRANTED_ROLE",
  g.grantable AS "ADMIN_OPTION", 'YES' AS "DEFAULT_ROLE" FROM main.qm_grants g
  WHERE g.kind = 'ROLE' AND g.grantee = QM_USER();
CREATE VIEW main."DBA_ROLES" AS SELECT r.role AS "ROLE", 'NO' AS "PASSWORD_REQUIRED",
  'NONE' AS "AUTHENTICATION_TYPE" FROM main.qm_roles r;
CREATE VIEW main."V$VERSION" AS SELECT column1 AS "BANNER", 0 AS "CON_ID" FROM (VALUES
  ('Quillmark Sandbox Release 19.0.0.0.0 - Production'),
  ('PL/SQL Release 19.0.0.0.0 - Production'),
  ('CORE	19.0.0.0.0	Production'),
  ('TNS for Linux: Version 19.0.0.0.0 - Production'),
  ('NLSRTL Version 19.0.0.0.0 - Production'));
CREATE VIEW main."V$INSTANCE" AS SELECT 1 AS "INSTANCE_NUMBER", 'SANDBOX' AS "INSTANCE_NAME",
  'localhost' AS "HOST_NAME", '19.0.0.0.0' AS "VERSION",
  (SELECT value FROM main.qm_meta WHERE name = 'created') AS "STARTUP_TIME", 'OPEN' AS "STATUS",
  'ACTIVE' AS "DATABASE_STATUS", 'NORMAL' AS ACTIVE_STATE;
CREATE VIEW main."V$DATABASE" AS SELECT 1 AS "DBID", 'SANDBOX' AS "NAME",
  (SELECT value FROM main.qm_meta WHERE name = 'created') AS "CREATED",
  'NOARCHIVELOG' AS "LOG_MODE", 'READ WRITE' AS "OPEN_MODE", 'PRIMARY' AS DATABASE_ROLE;
CREATE VIEW main."V$PARAMETER" AS SELECT column1 AS "NUM", column2 AS "NAME", column3 AS "TYPE",
  column4 AS "VALUE", column4 AS "DISPLAY_VALUE", 'TRUE' AS "ISDEFAULT",
  'FALSE' AS "ISSES_MODIFIABLE", 'FALSE' AS "ISSYS_MODIFIABLE", column5 AS "DESCRIPTION" FROM (VALUES
  (1, 'compatible', 2, '19.0.0', 'Database will be completely compatible with this software version'),
  (2, 'cursor_sharing', 2, 'EXACT', 'cursor sharing mode'),
  (3, 'db_block_size', 3, '8192', 'Size of database block in bytes'),
  (4, 'db_domain', 2, NULL, 'directory part of global database name stored with CREATE DATABASE'),
  (5, 'db_name', 2, 'SANDBOX', 'database name specified in CREATE DATABASE'),
  (6, 'instance_name', 2, 'SANDBOX', 'instance name supported by the instance'),
  (7, 'nls_date_format', 2, 'YYYY-MM-DD HH24:MI:SS', 'NLS Oracle date format'),
  (8, 'nls_language', 2, 'AMERICAN', 'NLS language name'),
  (9, 'nls_territory', 2, 'AMERICA', 'NLS territory name'),
  (10, 'open_cursors', 3, '300', 'max # cursors per session'),
  (11, 'optimizer_mode', 2, 'ALL_ROWS', 'optimizer mode'),
  (12, 'pga_aggregate_target', 6, '0', 'Target size for the aggregate PGA memory consumed by the instance'),
  (13, 'processes', 3, '300', 'user processes'),
  (14, 'service_names', 2, 'SANDBOX', 'service names supported by the instance'),
  (15, 'sessions', 3, '472', 'user and system sessions'),
  (16, 'sga_target', 6, '0', 'Target size of SGA'),
  (17, 'statistics_level', 2, 'TYPICAL', 'statistics level'),
  (18, 'timed_statistics', 1, 'TRUE', 'maintain internal timing statistics'),
  (19, 'undo_management', 2, 'AUTO', 'instance runs in SMU mode if TRUE, else in RBU mode'),
  (20, 'job_queue_processes', 3, '0', 'maximum number of job queue slave processes'));
CREATE VIEW main."V$SGA" AS SELECT column1 AS "NAME", column2 AS "VALUE", 0 AS "CON_ID" FROM (VALUES
  ('Fixed Size', 8899000), ('Variable Size', 603979776), ('Database Buffers', 1191182336),
  ('Redo Buffers', 7614464));
CREATE VIEW main."V$STATNAME" AS SELECT column1 AS "STATISTIC#", column2 AS "NAME",
  column3 AS "CLASS", column1 AS "STAT_ID" FROM (VALUES
  (0, 'logons cumulative', 1), (1, 'logons current', 1), (2, 'opened cursors cumulative', 1),
  (3, 'opened cursors current', 1), (4, 'user commits', 1), (5, 'user rollbacks', 1),
  (6, 'user calls', 1), (7, 'recursive calls', 1), (8, 'session logical reads', 1),
  (9, 'CPU used by this session', 1), (10, 'db block gets', 8), (11, 'consistent gets', 8),
  (12, 'physical reads', 8), (13, 'db block changes', 8), (14, 'physical writes', 8),
  (15, 'redo size', 2), (16, 'sorts (memory)', 64), (17, 'sorts (disk)', 64),
  (18, 'sorts (rows)', 64), (19, 'execute count', 64), (20, 'parse count (total)', 64),
  (21, 'bytes sent via SQL*Net to client', 1), (22, 'bytes received via SQL*Net from client', 1),
  (23, 'SQL*Net roundtrips to/from client', 1), (24, 'rows processed', 1));
CREATE VIEW main."V$SESSTAT" AS SELECT s.sid AS "SID", n."STATISTIC#" AS "STATISTIC#",
  QM_SESSTAT(s.sid, n."STATISTIC#") AS "VALUE", 0 AS "CON_ID"
  FROM main.qm_sessions s CROSS JOIN main."V$STATNAME" n;
CREATE VIEW main."V$MYSTAT" AS SELECT QM_SID() AS "SID", n."STATISTIC#" AS "STATISTIC#",
  QM_SESSTAT(QM_SID(), n."STATISTIC#") AS "VALUE", 0 AS "CON_ID" FROM main."V$STATNAME" n;
CREATE VIEW main."V$SESSION" AS SELECT s.sid AS "SID", s.serial AS "SERIAL#", s.audsid AS "AUDSID",
  s.username AS "USERNAME", CASE WHEN s.sid = QM_SID() THEN 'ACTIVE' ELSE 'INACTIVE' END AS "STATUS",
  s.schemaname AS "SCHEMANAME", s.osuser AS "OSUSER", 'localhost' AS "MACHINE",
  s.process AS "PROCESS", s.program AS "PROGRAM", s.module AS "MODULE", s.action AS "ACTION",
  s.client_info AS "CLIENT_INFO", s.logon_time AS "LOGON_TIME", 'USER' AS "TYPE"
  FROM main.qm_sessions s;
CREATE VIEW main."NLS_SESSION_PARAMETERS" AS SELECT column1 AS "PARAMETER",
  QM_NLS_PARAMETER(column1) AS "VALUE"
  FROM (VALUES ('NLS_LANGUAGE'), ('NLS_TERRITORY'), ('NLS_CURRENCY'), ('NLS_ISO_CURRENCY'),
  ('NLS_NUMERIC_CHARACTERS'), ('NLS_CALENDAR'), ('NLS_DATE_FORMAT'), ('NLS_DATE_LANGUAGE'),
  ('NLS_SORT'), ('NLS_TIME_FORMAT'), ('NLS_TIMESTAMP_FORMAT'), ('NLS_TIME_TZ_FORMAT'),
  ('NLS_TIMESTAMP_TZ_FORMAT'), ('NLS_DUAL_CURRENCY'), ('NLS_COMP'), ('NLS_LENGTH_SEMANTICS'),
  ('NLS_NCHAR_CONV_EXCP'));
CREATE VIEW main."NLS_DATABASE_PARAMETERS" AS SELECT column1 AS "PARAMETER", column2 AS "VALUE"
  FROM (VALUES ('NLS_LANGUAGE', 'AMERICAN'), ('NLS_TERRITORY', 'AMERICA'),
  ('NLS_CURRENCY', '$'), ('NLS_ISO_CURRENCY', 'AMERICA'), ('NLS_NUMERIC_CHARACTERS', '.,'),
  ('NLS_CHARACTERSET', 'CL8MSWIN1251'), ('NLS_CALENDAR', 'GREGORIAN'),
  ('NLS_DATE_FORMAT', 'YYYY-MM-DD HH24:MI:SS'), ('NLS_DATE_LANGUAGE', 'AMERICAN'),
  ('NLS_SORT', 'BINARY'), ('NLS_TIMESTAMP_FORMAT', 'YYYY-MM-DD HH24:MI:SS.FF'),
  ('NLS_COMP', 'BINARY'), ('NLS_LENGTH_SEMANTICS', 'BYTE'), ('NLS_RDBMS_VERSION', '19.0.0.0.0'));
)SQL";

struct TViewAlias {
    std::string_view Name;
    std::string_view View;
};

// Names that answer with another view.
constexpr TViewAlias kAliases[] = {
    {"DBA_TAB_COLS", "DBA_TAB_COLUMNS"},
    {"ALL_TAB_COLS", "ALL_TAB_COLUMNS"},
    {"USER_TAB_COLS", "USER_TAB_COLUMNS"},
    {"V_$VERSION", "V$VERSION"},
    {"V_$INSTANCE", "V$INSTANCE"},
    {"V_$DATABASE", "V$DATABASE"},
    {"V_$PARAMETER", "V$PARAMETER"},
    {"V_$SGA", "V$SGA"},
    {"V_$STATNAME", "V$STATNAME"},
    {"V_$SESSTAT", "V$SESSTAT"},
    {"V_$MYSTAT", "V$MYSTAT"},
    {"V_$SESSION", "V$SESSION"},
    {"V$NLS_PARAMETERS", "NLS_SESSION_PARAMETERS"},
    {"ALL_SYS_PRIVS", "DBA_SYS_PRIVS"},
    {"ALL_ROLE_PRIVS", "DBA_ROLE_PRIVS"},
};

constexpr std::string_view kOtherViewNames[] = {"ALL_USERS",
                                                "DEPENDENCY$",
                                                "DBA_SYS_PRIVS",
                                                "USER_SYS_PRIVS",
                                                "DBA_ROLE_PRIVS",
                                                "USER_ROLE_PRIVS",
                                                "DBA_ROLES",
                                                "V$VERSION",
                                                "V$INSTANCE",
                                                "V$DATABASE",
                                                "V$PARAMETER",
                                                "V$SGA",
                                                "V$STATNAME",
                                                "V$SESSTAT",
                                                "V$MYSTAT",
                                                "V$SESSION",
                                                "NLS_SESSION_PARAMETERS",
                                                "NLS_DATABASE_PARAMETERS"};

// The rows a new catalog starts with. The creation times are stamped
// afterwards (see StampNewCatalog), so that the same text also makes the
// catalog image built with the program.
constexpr std::string_view kFirstRows = R"SQL(
INSERT INTO main.qm_meta (name, value) VALUES ('created', '');
INSERT INTO main.sqlite_sequence (name, seq) VALUES ('qm_objects', 73000);
INSERT INTO main.qm_counters (name, value) VALUES ('USER_ID', 100), ('CONSTRAINT', 10000), ('SID', 0), ('AUDSID', 100000);
INSERT INTO main.qm_users (user_id, username, created) VALUES (0, 'SYS', '');
INSERT INTO main.qm_users (user_id, username, created) VALUES (5, 'SYSTEM', '');
)SQL";

using TViewQueries = std::unordered_map<std::string, std::string>;

// The SELECT statements of kOtherViews by view name.
void AddOtherViews(TViewQueries& queries) {
    constexpr std::string_view kStart = "CREATE VIEW main.\"";
    std::string_view text = kOtherViews;
    std::size_t at = text.find(kStart);
    while (at != std::string_view::npos) {
        const std::size_t nameStart = at + kStart.size();
        const std::size_t nameEnd = text.find('"', nameStart);
        const std::size_t bodyStart = text.find(" AS ", nameEnd) + 4;
        const std::size_t next = text.find(kStart, bodyStart);
        const std::string_view statement = text.substr(bodyStart, next - bodyStart);
        queries.emplace(std::string(text.substr(nameStart, nameEnd - nameStart)),
                        std::string(statement.substr(0, statement.rfind(';'))));
        at = next;
    }
}

// Puts the query of every dictionary view a query reads (main."V$STATNAME"
// in V$MYSTAT) in place of its name.
void InlineViewReferences(std::string& query, const TViewQueries& queries) {
    constexpr std::string_view kPrefix = "main.\"";
    std::size_t at = query.find(kPrefix);
    while (at != std::string::npos) {
        const std::size_t nameEnd = query.find('"', at + kPrefix.size());
        const auto view =
            queries.find(query.substr(at + kPrefix.size(), nameEnd - at - kPrefix.size()));
        if (view == queries.end()) {
            at = query.find(kPrefix, nameEnd);
            continue;
        }
        const std::string inlined = "(" + view->second + ")";
        query.replace(at, nameEnd + 1 - at, inlined);
        at = query.find(kPrefix, at + inlined.size());
    }
}

TViewQueries MakeViewQueries() {
    TViewQueries queries;
    for (const TViewFamily& family : kFamilies) {
        const std::string name(family.Name);
        const std::string body = "SELECT " + std::string(family.OwnerExpr) + " AS " +
                                 std::string(family.OwnerColumn) + ", " +
                                 std::string(family.Columns) + " " + std::string(family.From);
        if (name != "USERS") {
            queries.emplace("DBA_" + name, body);
            queries.emplace("ALL_" + name, body);
        } else {
            queries.emplace("DBA_USERS", body);
        }
        std::string own = "SELECT ";
        if (name == "USERS") {
            own += std::string(family.OwnerExpr) + " AS \"USERNAME\", ";
        }
        own += std::string(family.Columns) + " " + std::string(family.From) +
               (family.HasWhere ? " AND " : " WHERE ") + std::string(family.OwnerExpr) +
               " = QM_USER()";
        queries.emplace("USER_" + name, own);
    }
    AddOtherViews(queries);
    // References reach one level deep (views over V$STATNAME, which reads
    // no other view); the copy keeps each replacement independent of order.
    const TViewQueries plain = queries;
    for (auto& [name, query] : queries) {
        InlineViewReferences(query, plain);
    }
    return queries;
}

}  // namespace

std::string_view CatalogTablesSql() {
    return kCatalogTables;
}

std::string NewCatalogSql() {
    std::string sql(kCatalogTables);
    sql += "INSERT INTO main.qm_meta (name, value) VALUES ('format', '" +
           std::to_string(kCatalogFormat) + "');\n";
    sql += kFirstRows;
    sql += "INSERT OR REPLACE INTO main.qm_meta (name, value) VALUES ('dictionary', '" +
           std::to_string(kDictionaryVersion) + "');\n";
    return sql;
}

const std::string& DictionaryViewQuery(std::string_view view) {
    static const TViewQueries queries = MakeViewQueries();
    static const std::string none;
    const auto found = queries.find(std::string(view));
    return found == queries.end() ? none : found->second;
}

std::string_view DictionaryView(std::string_view name) {
    for (const TViewAlias& alias : kAliases) {
        if (alias.Name == name) {
            return alias.View;
        }
    }
    for (std::string_view other : kOtherViewNames) {
        if (other == name) {
            return other;
        }
    }
    for (const TViewFamily& family : kFamilies) {
        const std::string_view suffix = family.Name;
        for (std::string_view prefix :
             {std::string_view("DBA_"), std::string_view("ALL_"), std::string_view("USER_")}) {
            if (name.size() == prefix.size() + suffix.size() &&
                name.substr(0, prefix.size()) == prefix && name.substr(prefix.size()) == suffix) {
                if (suffix == "USERS" && prefix == "ALL_") {
                    return "ALL_USERS";
                }
                return name;
            }
        }
    }
    return {};
}

}  // namespace quillmark::sandbox
